org 100
ds "Hi there"
