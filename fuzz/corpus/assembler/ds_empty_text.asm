ORG 100
DS ""
