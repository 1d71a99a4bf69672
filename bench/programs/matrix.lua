local N = 120
local A, B, C = {}, {}, {}
for i = 1, N do
  A[i], B[i], C[i] = {}, {}, {}
end
for i = 1, N do
  for k = 1, N do
    A[i][k] = (i + k) % 7 + 0.0
    B[i][k] = (i * k) % 5 + 0.0
  end
end
for i = 1, N do
  for k = 1, N do
    local s = 0.0
    for l = 1, N do
      s = s + A[i][l] * B[l][k]
    end
    C[i][k] = s
  end
end
print(string.format("%.8f %.8f %.8f", C[1][1], C[N][N], C[60][61]))
