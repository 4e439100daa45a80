#!/usr/bin/python3
"""Prints the constant tables of engine/LogUnits.h, correctly rounded to double:
2^(i/32) for i = 0 to 31, and log2(1 + j/16) for j = -5 to 7."""
from decimal import Decimal, getcontext

getcontext().prec = 50
ln2 = Decimal(2).ln()
print("exp2 table:")
print(", ".join(repr(float(Decimal(2) ** (Decimal(i) / 32))) for i in range(32)))
print("log2 table:")
print(", ".join(repr(float((1 + Decimal(j) / 16).ln() / ln2)) for j in range(-5, 8)))
