#!/usr/bin/python3
"""Prints the table 2^(i/32), i = 0 to 31, correctly rounded to double, for engine/LogUnits.h."""
from decimal import Decimal, getcontext

getcontext().prec = 50
for i in range(32):
    v = (Decimal(2) ** (Decimal(i) / 32))
    print(f"    {float(v)!r},")
