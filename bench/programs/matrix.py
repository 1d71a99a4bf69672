N = 120
A = [[0.0] * (N + 1) for _ in range(N + 1)]
B = [[0.0] * (N + 1) for _ in range(N + 1)]
C = [[0.0] * (N + 1) for _ in range(N + 1)]
for i in range(1, N + 1):
    for k in range(1, N + 1):
        A[i][k] = float((i + k) % 7)
        B[i][k] = float((i * k) % 5)
for i in range(1, N + 1):
    for k in range(1, N + 1):
        s = 0.0
        for l in range(1, N + 1):
            s = s + A[i][l] * B[l][k]
        C[i][k] = s
print("%.8f %.8f %.8f" % (C[1][1], C[N][N], C[60][61]))
