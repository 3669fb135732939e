	ORG 100 ; start
  lidp 300   ; pointer
	db 1 2 3 4 5 6 7 8
  ds "Hi" # greeting
