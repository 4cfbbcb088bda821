10 rem sieve: ten passes of the classic 8191-flag sieve, flags in the array
20 S=8190
30 for N=1 to 10
40 C=0
50 for I=0 to S @(I)=1 next
60 for I=0 to S
70 if @(I)=0 then 100
80 P=I+I+3 C=C+1
90 if I+P<=S then for K=I+P to S step P @(K)=0 next
100 next
110 next
120 print C
