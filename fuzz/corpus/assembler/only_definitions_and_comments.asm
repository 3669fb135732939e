; nothing here
X EQU 5
   # still nothing
ORG 100
