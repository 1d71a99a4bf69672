local N = 3000
local A = {}
local x = 12345
for i = 1, N do
  x = (x * 1103 + 12345) % 65536
  A[i] = x
end
for i = 2, N do
  for k = N, i, -1 do
    if A[k - 1] > A[k] then
      local t = A[k - 1]
      A[k - 1] = A[k]
      A[k] = t
    end
  end
end
print(A[1], A[N // 2], A[N])
