' Statements for the screen and the device, as far as their values are checked:
' width, console, fcolor and bcolor, waitms, orient and randomize. A value out
' of range is a Parameter Error; a missing or extra value a Syntax Error.

'=== width accepts 16..40 in both directions
width 16,16:width 40,40:width 20,20:print "ok"   ' expect: ok
'---
width 15,20               ' error: Parameter Error in 0
'---
width 20,41               ' error: Parameter Error in 0
'---
width 41,20               ' error: Parameter Error in 0
'---
width 20,15               ' error: Parameter Error in 0
'---
width 20                  ' error: Syntax Error in 0

'=== console checks top and rows against the screen
console 0,20
console 19,1:console 0,20
width 20,30:console 0,30:print "ok"   ' expect: ok
'---
console 10,11             ' error: Parameter Error in 0
'---
console 0,0               ' error: Parameter Error in 0
'---
console -1,5              ' error: Parameter Error in 0
'---
console 0,21              ' error: Parameter Error in 0
'---
console 0                 ' error: Syntax Error in 0
'---
console 5                 ' error: Syntax Error in 0

'=== fcolor and bcolor: ranges are checked in reading order before the commas
fcolor 255,0,0:print "red"     ' expect: red
bcolor 0,0,255:print "blue"    ' expect: blue
fcolor 0,0,0:bcolor 255,255,255
'---
fcolor 0,0,256            ' error: Parameter Error in 0
'---
fcolor -1,0,0             ' error: Parameter Error in 0
'---
bcolor 0,256,0            ' error: Parameter Error in 0
'---
fcolor 0,0                ' error: Syntax Error in 0
'---
fcolor 0 0 0              ' error: Syntax Error in 0
'---
fcolor 300                ' error: Parameter Error in 0
'---
fcolor 300 0 0            ' error: Parameter Error in 0
'---
bcolor 0,300              ' error: Parameter Error in 0
'---
fcolor 0,0,0 1            ' error: Syntax Error in 0
'---
fcolor 1/0,0,0            ' error: Divide by 0 in 0

'=== waitms takes 0..3000 milliseconds
waitms 0:print "a"             ' expect: a
waitms 20:print "b"            ' expect: b
'---
waitms 3001               ' error: Parameter Error in 0
'---
waitms -1                 ' error: Parameter Error in 0
'---
waitms                    ' error: Syntax Error in 0

'=== orient turns the display without an error for any value; randomize needs a value
orient 1:orient 0:orient 2:orient -1:print "ok"   ' expect: ok
tron:troff:print "t"           ' expect: t
'---
orient                    ' error: Syntax Error in 0
'---
randomize                 ' error: Syntax Error in 0
'---
randomize 1/0             ' error: Divide by 0 in 0
'---
cls 1                     ' error: Syntax Error in 0
