A
	B|desc\\Nmore|res|1|a|b|c|d|
		C
					D|x
E|
