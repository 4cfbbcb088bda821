10 rem gosub: 200,000 calls of a subroutine; S counts them modulo 65536
20 S=0
30 for J=1 to 200
40 for I=1 to 1000
50 gosub 100
60 next
70 next
80 print S
90 end
100 S=S+1
110 return
