' The graphics plane's statements and functions: graph opens a plane of a number
' of rows and a bitmap size, gcls clears it, pset sets a pixel, and pointr,
' pointg and pointb read a pixel's colour back.

'=== graph accepts rows 1..ScreenRows-2 and sizes 1..1024, and rejects the rest
graph 18,100,100
graph 5,1024,1024
graph 1,1,1
'---
graph 19,100,100            ' error: Parameter Error in 0
'---
graph 0,10,10               ' error: Parameter Error in 0
'---
graph -1,10,10              ' error: Parameter Error in 0
'---
graph 5,0,10                ' error: Parameter Error in 0
'---
graph 5,10,0                ' error: Parameter Error in 0
'---
graph 5,1025,10             ' error: Parameter Error in 0
'---
graph 5,10,1025             ' error: Parameter Error in 0
'---
graph 5,-10,10              ' error: Parameter Error in 0

'=== a missing comma is a syntax error in graph, pset and the point functions
graph 5,10                  ' error: Syntax Error in 0
'---
graph 5;10,10               ' error: Syntax Error in 0
'---
graph 5,10;10               ' error: Syntax Error in 0
'---
pset 1                      ' error: Syntax Error in 0
'---
pset 1;1                    ' error: Syntax Error in 0
'---
print pointr(1,1            ' error: Syntax Error in 0
'---
print pointr 1,1            ' error: Syntax Error in 0
'---
print pointg(1;1)           ' error: Syntax Error in 0
'---
print pointb(1 1)           ' error: Syntax Error in 0
'---
graph 5,1/0,10              ' error: Divide by 0 in 0
'---
pset 1/0,1                  ' error: Divide by 0 in 0

'=== without a plane the point functions give the background colour and pset does nothing
print pointr(0,0);" ";pointg(0,0);" ";pointb(0,0)   ' expect: 255 255 255
bcolor 10,20,30:fcolor 1,2,3
pset 5,5
print pointr(5,5);" ";pointg(5,5);" ";pointb(5,5)   ' expect: 10 20 30
print pointr(-9,3000)                               ' expect: 10

'=== pset sets one pixel in the foreground colour; gcls uses the background colour of its time
bcolor 10,20,30
graph 3,4,4
print pointr(0,0);" ";pointg(3,3);" ";pointb(2,1)   ' expect: 10 20 30
fcolor 1,2,3:pset 2,1
print pointr(2,1);" ";pointg(2,1);" ";pointb(2,1)   ' expect: 1 2 3
print pointr(1,2);" ";pointr(1,1);" ";pointr(3,1)   ' expect: 10 10 10
fcolor 200,0,100:pset 2,1:pset 3,3
print pointr(2,1);" ";pointg(2,1);" ";pointb(2,1);" ";pointb(3,3)
' expect: 200 0 100 100
bcolor 7,8,9:gcls
print pointr(2,1);" ";pointg(3,3);" ";pointb(0,0)   ' expect: 7 8 9

'=== outside the bitmap the point functions give 255 and pset changes nothing
bcolor 0,0,0:fcolor 5,5,5
graph 3,4,2
pset -1,0:pset 4,0:pset 0,2:pset 0,-1:pset 32767,-32767
print pointr(-1,0);" ";pointg(4,0);" ";pointb(0,2);" ";pointr(0,-1)
' expect: 255 255 255 255
print pointr(0,0);" ";pointr(3,0);" ";pointr(0,1);" ";pointr(3,1)
' expect: 0 0 0 0

'=== a new plane replaces the old one and starts cleared
graph 3,4,4:fcolor 9,9,9:pset 1,1
graph 3,4,4
print pointr(1,1)                   ' expect: 255
graph 3,2,2:print pointr(3,3)       ' expect: 255
