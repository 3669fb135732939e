ORG 100
RTN;x
RTN ;x
RTN;
  ;
RTN # y
RTN ' z
