' Control flow: for and next with the values they leave, the control stack shared
' by gosub and for, locals and globals, if/then, and the line an error names.
' Numbered lines form the program, which runs once the file has been read;
' unnumbered lines run as they are read, as if typed at the console.

'=== for loops and the value they leave in the variable
10 for i=1 to 3:print i;:next:print "/";i                  ' expect: 123/3
20 for i=1 to 9 step 3:print i;:next:print "/";i           ' expect: 147/10
30 for i=5 to 1:print i;:next:print "/";i                  ' expect: 5/6
40 for i=3 to 1 step -2:print i;:next:print "/";i          ' expect: 31/1
50 for i=1 to 5 step 0:print i;:next:print "/";i           ' expect: 1/1
60 for i=1 to 32767:next:print i                           ' expect: 32767
70 for i=1 to 10:i=10:next:print i                         ' expect: 10
80 for i=-2 to -4 step -1:print i;:next:print "/";i        ' expect: -2-3-4/-4
90 for A=1 to 2:for B=1 to 2:print A;B;" ";:next:next:print ' expect: 11 12 21 22\x20

'=== a for loop whose step jumps over the limit wraps and goes on
10 for i=0 to 32767 step 2:if i<0 then print "wrapped ";i:end   ' expect: wrapped -32768
20 next
30 for i=5 to 1 step 0:n=n+1:if n=500 then print "still ";i:end
40 next
'---
30 for i=5 to 1 step 0:n=n+1:if n=500 then print "still ";i:end ' expect: still 5
40 next

'=== the end test of next at its edges, in a stored program and in direct lines
' A step of 0 ends where the variable equals the limit; a limit of 32767 or
' -32768 is met without stepping past it; a step past either end wraps round
' and the loop goes on.
10 for i=5 to 5 step 0:n=n+1:next:print n;"/";i
20 for i=32767 to 32767:n=n+1:next:print n;"/";i
30 for i=0 to 0x8000 step -16384:print i;:next:print "/";i
40 for i=-32767 to 0x8000 step -3:if i>0 then print "wrapped ";i:goto 60
50 next
60 for i=32766 to 32767 step 2:n=n+1:if n>5 then print "wrapped ";i:end
70 next
' expect: 1/5
' expect: 2/32767
' expect: 0-16384-32768/-32768
' expect: wrapped 32766
' expect: wrapped -32764
'---
for i=5 to 5 step 0:n=n+1:next:print n;"/";i                   ' expect: 1/5
for i=32767 to 32767:n=n+1:next:print n;"/";i                  ' expect: 2/32767
for i=0 to 0x8000 step -16384:print i;:next:print "/";i         ' expect: 0-16384-32768/-32768
for i=-32767 to 0x8000 step -3:if i<0 then next
print i                                                         ' expect: 32766

'=== for on an array element and with expressions
10 for @(2)=1 to 2+1 step 1*1:print @(2);:next:print        ' expect: 123
'---
for @(2)=1 to 2:print "x";:next:print                       ' expect: xx
'---
for q=1 to:print q       ' error: Syntax Error in 0
'---
for q to 2               ' error: Syntax Error in 0
'---
for q=1 2                ' error: Syntax Error in 0
'---
for 1=1 to 2             ' error: Syntax Error in 0

'=== next without a matching for
next                     ' error: Next without For in 0
'---
10 for i=1 to 2:gosub 100:next:end
100 next
' error: Next without For in 100

'=== next with a variable runs the loop, then reads the variable as an assignment
10 for i=1 to 2:print i;:next i     ' expect: 12\c
' error: Syntax Error in 10

'=== return discards the for frames above its gosub frame
10 gosub 100:print "back";A:next    ' expect: back1
100 for A=1 to 3:return
' error: Next without For in 100

'=== globals are shared by every level
10 A=1:a=1:gosub 100:print A;a:end  ' expect: 21
100 A=A+1:a=a+9:return

'=== if with a false condition skips the whole line
if 0 then print 1: print 2
if 1 then print 1: print 2          ' expect: 1
' expect: 2
if 2-1 then print "true"            ' expect: true
if a then
if 1 then
if 1=1 and 2>1 then print "both"    ' expect: both
'---
if 1 then 0x64                      ' error: Syntax Error in 0
'---
if 1 print 1                        ' error: Syntax Error in 0
'---
if 0 print 1                        ' error: Syntax Error in 0

'=== an error in a subroutine reports the subroutine's line
10 gosub 100
20 print "not here"
100 A=1
110 print A/0                       ' error: Divide by 0 in 110
