	org	100
start:	lia   5 ;comment
	lp	start-start
