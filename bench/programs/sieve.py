N = 2000000
P = [False] * (N + 1)
for i in range(1, N + 1):
    P[i] = True
P[1] = False
i = 2
while i * i <= N:
    if P[i]:
        for k in range(i * i, N + 1, i):
            P[k] = False
    i = i + 1
count = 0
for i in range(1, N + 1):
    if P[i]:
        count = count + 1
print(count)
