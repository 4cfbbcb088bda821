10 rem arithmetic: 1,000,000 times A=A+I*3-(I/7) with a test that keeps A in range
20 A=0
30 for J=1 to 1000
40 for I=1 to 1000
50 A=A+I*3-(I/7)
60 if A>20000 then A=A-20000
70 next
80 next
90 print A
