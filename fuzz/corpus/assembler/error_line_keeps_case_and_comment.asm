ORG 100
	lia  300  ; too big
