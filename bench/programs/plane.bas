10 rem graphics start: the plane of the pset benchmark opened, no loop
20 graph 10,256,256
30 fcolor 255,0,0
40 print pointg(0,0)
