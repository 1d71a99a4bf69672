N = 3000
A = [0] * (N + 1)
x = 12345
for i in range(1, N + 1):
    x = (x * 1103 + 12345) % 65536
    A[i] = x
for i in range(2, N + 1):
    for k in range(N, i - 1, -1):
        if A[k - 1] > A[k]:
            t = A[k - 1]
            A[k - 1] = A[k]
            A[k] = t
print(A[1], A[N // 2], A[N])
