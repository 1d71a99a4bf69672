local N = 2000000
local P = {}
for i = 1, N do
  P[i] = true
end
P[1] = false
local i = 2
while i * i <= N do
  if P[i] then
    for k = i * i, N, i do
      P[k] = false
    end
  end
  i = i + 1
end
local count = 0
for i = 1, N do
  if P[i] then
    count = count + 1
  end
end
print(count)
