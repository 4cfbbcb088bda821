' The input function and the character and key requests, as a program sees them.
' An answer is typed on standard input; the transcript shows the prompt and the
' typed answer as the console echoes them.

'=== input without a prompt asks with "? " and evaluates the answer
A=9:a=input:print a              ' input: A*2+3
' expect: ? A*2+3
' expect: 21
b=input:print b                  ' input: 5 6
' expect: ? 5 6
' expect: 5

'=== input with a prompt asks again with the same prompt after empty, rejected and failing answers
b=input("Name"):print b+1:print "done"
' input:
' expect: Name
' expect: RE-ENTER
' input: prnt
' expect: Nameprnt
' expect: RE-ENTER
' input: 1/0
' expect: Name1/0
' expect: Divide by 0 in 0\a
' expect: RE-ENTER
' input: (4
' expect: Name(4
' expect: Syntax Error in 0\a
' expect: RE-ENTER
' input: 41
' expect: Name41
' expect: 42
' expect: done

'=== input is a factor: the operator after it is read by the expression
c=input*2:print c                ' input: 21
' expect: ? 21
' expect: 42
d=input("x")-1:print d           ' input: 10
' expect: x10
' expect: 9
print input+input                ' input: 1
' input: 2
' expect: ? 1
' expect: ? 2
' expect: 3

'=== an answer may itself call input, and sees the caller's locals
d=input:print d                  ' input: input("in")+1
' input: 5
' expect: ? input("in")+1
' expect: in5
' expect: 6
10 gosub 100:end
100 a=5:b=input:print b:return   ' input: a+1
' expect: ? a+1
' expect: 6

'=== a malformed input call is a syntax error
a=input(5)                       ' error: Syntax Error in 0
'---
a=input("x"                      ' error: Syntax Error in 0
'---
a=input("x" 5)                   ' error: Syntax Error in 0

'=== waitchar answers with the next character
' Line feed gives 13, a cursor-key sequence is skipped, a lone ESC is 27,
' units from 0x8000 are negative, the cancel code is 3.
10 for i=1 to 8:print waitchar;" ";:next:print
' input: aA
' input: \e[Ab\ex\u{9000}\x03\c
' expect: 97 65 13 98 27 120 -28672 3\x20

'=== waitkey answers with the key's virtual-key code
10 for i=1 to 17:print waitkey;" ";:next:print
' input: aAz5
' input: \x20\t\b\ex\e[A\e[B\e[C\e[D+é\x03\c
' expect: 65 65 90 53 13 32 9 8 27 88 38 40 39 37 43 233 3\x20

'=== every answer is evaluated afresh, in loops and in unnumbered lines alike
for j=1 to 3:print input+j:next
' input: 10
' input: 20
' input: 30
' expect: ? 10
' expect: 11
' expect: ? 20
' expect: 22
' expect: ? 30
' expect: 33
10 for i=1 to 4:a=input:print a*a:next
' input: 2
' input: 3
' input: 1+2
' input: i*i
' expect: ? 2
' expect: 4
' expect: ? 3
' expect: 9
' expect: ? 1+2
' expect: 9
' expect: ? i*i
' expect: 256

'=== answers nest at most 64 deep: the 65th input reports a full stack and its answer is asked again
' Each answer "input" asks for one more answer.
print input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: input
' input: 7
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: ? input
' expect: Stack Overflow in 0\a
' expect: RE-ENTER
' expect: ? 7
' expect: 7
