"""Small records written by the tests, with their values known by hand."""

from conftest import write_record

CFG = [
    "Test station,DEV-1,1999",
    "3,2A,1D",
    "1,VA,A,Bay,kV,2,1,0,-32767,32767,100,1,S",
    "2,IA,A,Bay,A,0.5,0,0,-99999,99999,200,5,S",
    "1,TRIP,,Bay,0",
    "50",
    "1",
    "1000,4",
    "01/02/2024,03:04:05.250000",
    "01/02/2024,03:04:05.251000",
    "ASCII",
    "1",
]
# IA holds values past 16 bits, so it is stored in 32.
DAT = ["1,0,5,-3,0", "2,1000,-7,40000,1", "3,2000,0,2,1", "4,3000,32767,-40000,0"]
# a x raw + b by hand, and the ratios 100/1 and 200/5.
VA = [11.0, -13.0, 1.0, 65535.0]
IA = [-1.5, 20000.0, 1.0, -20000.0]
VA_RATIO, IA_RATIO = 100.0, 40.0


def known(folder, name="known", cfg=CFG, dat=DAT):
    return write_record(folder, name, cfg, dat)


def with_cfg_line(index, text):
    lines = list(CFG)
    lines[index] = text
    return lines
