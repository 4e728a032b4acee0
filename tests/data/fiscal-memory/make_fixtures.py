#!/usr/bin/env python3
"""Writes the fiscal memory files that the import tests read.

Every line is built field by field at the columns of the fiscal memory standard,
so the files can be rebuilt after a change here: python3 make_fixtures.py
"""
import hashlib
import os

HERE = os.path.dirname(os.path.abspath(__file__))

SERIAL = "QB0911BR000000275968"
BRAND = "QUILLBROOK AUTOMACAO"  # the whole 20 columns
MODEL = "ECF-IF QB4000 VERS 2"  # the whole 20 columns


def x(text, width):
    """Character field: left-aligned, blank-filled."""
    assert len(text) <= width, (text, width)
    return text.ljust(width)


def n(value, width):
    """Numeric field: right-aligned, zero-filled."""
    text = str(value)
    assert len(text) <= width and text.isdigit(), (value, width)
    return text.zfill(width)


def e01(brand=BRAND, serial=SERIAL, model=MODEL):
    line = ("E01" + x(serial, 20) + " " + x("ECF-IF", 7) + x(brand, 20) + x(model, 20)
            + x("01.00.05", 10) + "20170310" + "101500"  # software version, date, time
            + n(1, 3) + n(12345678000195, 14) + x("003", 3)  # sequence, taxpayer id, command
            + n(1, 6) + n(130, 6) + "20180101" + "20180730"  # first and last CRZ and dates
            + x("01.00.00", 8) + x("ATO 17/04", 15))
    assert len(line) == 166, len(line)
    return line


def e02(serial=SERIAL, name="MERCADO BOA VISTA LTDA"):
    line = ("E02" + x(serial, 20) + " " + x(MODEL, 20) + n(12345678000195, 14) + x("110042490114", 14)
            + x(name, 40) + x("RUA DAS FLORES 100 CENTRO", 120) + "20170310" + "101500"
            + n(1, 6) + n(0, 18) + n(1, 2))
    return line


def e10(first_coo, last_coo, serial=SERIAL, crz=1):
    """The COO range of a detail tape: first COO at 59-64, last COO at 65-70."""
    line = ("E10" + x(serial, 20) + " " + x(MODEL, 20) + n(1, 2) + n(crz, 6) + n(0, 6)
            + n(first_coo, 6) + n(last_coo, 6) + "20180726")
    assert line[58:64] == n(first_coo, 6) and line[64:70] == n(last_coo, 6)
    return line


def e12(crz, cro, coo, date, issue_date, issue_time, gross_cents, serial=SERIAL, model=MODEL, user=1,
        issqn_discount="S"):
    """issqn_discount: "S" when discounts apply to ISSQN items, "N" when not."""
    line = ("E12" + x(serial, 20) + " " + x(model, 20) + n(user, 2) + n(crz, 6) + n(coo, 6) + n(cro, 6)
            + date + issue_date + issue_time + n(gross_cents, 14) + issqn_discount)
    assert len(line) == 101, len(line)
    return line


def e13(crz, code, cents, serial=SERIAL, model=MODEL, user=1):
    value = cents if isinstance(cents, str) else n(cents, 13)
    line = "E13" + x(serial, 20) + " " + x(model, 20) + n(user, 2) + n(crz, 6) + x(code, 7) + value
    return line


def ead(seed="assinatura", signature=None):
    if signature is None:
        signature = (hashlib.sha256(seed.encode()).hexdigest() * 4).upper()
    assert len(signature) == 256
    return "EAD" + signature


def e15(coo, item, description):
    """An item of a document: its description at columns 80-179 (lines of this type are not read)."""
    return ("E15" + x(SERIAL, 20) + " " + x(MODEL, 20) + n(1, 2) + n(coo, 6) + n(coo, 6) + n(item, 3)
            + x("7891234567895", 14) + x(description, 100) + n(1000, 7) + x("UN", 3))


def write(name, lines, encoding="cp1252", bom=b"", end="\r\n", final_break=True):
    """lines: texts, written in encoding, or bytes, written as they stand."""
    encoded = [line if isinstance(line, bytes) else line.encode(encoding) for line in lines]
    separator = end.encode(encoding)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(bom + separator.join(encoded) + (separator if final_break else b""))


# Two reductions with every kind of totalizer code; the first has non-fiscal
# operations and surcharges, which its gross sales leave out (203,84 of totalizers
# without OPNF, less the surcharges AT and AS: 202,74), the second has none.
FIRST_TOTALIZERS = [
    ("01T1800", 10000), ("02T0700", 2345), ("03S0500", 5000),
    ("F1", 1250), ("I1", 300), ("N1", 55),
    ("FS1", 700), ("IS1", 125), ("NS1", 75),
    ("OPNF", 5000), ("Can-T", 199), ("DT", 150), ("AT", 100),
    ("Can-S", 50), ("DS", 25), ("AS", 10),
]
SECOND_TOTALIZERS = [("01T1800", 123456789), ("F1", 12345), ("DT", 1)]


def two_reductions():
    return ([e01(), e02(), e10(4400, 4521)]
            + [e12(123, 3, 4521, "20180726", "20180726", "143025", 20274),
               e12(124, 3, 4600, "20180727", "20180727", "180512", 123469135)]
            + [e13(123, code, cents) for code, cents in FIRST_TOTALIZERS]
            + [e13(124, code, cents) for code, cents in SECOND_TOTALIZERS]
            + [ead()])


write("two-reductions.txt", two_reductions())

# The second reduction read again, with other values, and one reduction more.
write("reduction-read-again.txt",
      [e01(), e10(4522, 4700),
       e12(124, 4, 4600, "20180727", "20180727", "180600", 20000),
       e12(125, 4, 4700, "20180728", "20180728", "090000", 7000),
       e13(124, "01T1800", 15000), e13(124, "I1", 5000), e13(125, "01T1800", 7000),
       ead("outra")])

# Two downloads of the same memory joined into one file: every reduction and
# totalizer twice.
write("two-downloads-joined.txt", two_reductions() + two_reductions())

# A reduction read twice in one file with other values: the later lines win, and a
# totalizer whose code only the first copy has stays.
write("reduction-twice-last-wins.txt",
      [e01(), e12(124, 3, 4600, "20180727", "20180727", "180512", 1000),
       e13(124, "01T1800", 1000), e13(124, "F1", 300),
       e12(124, 4, 4650, "20180727", "20180727", "190000", 2000),
       e13(124, "01T1800", 2000),
       ead()])

# Totalizer lines without their reduction's line: one code the reduction has (new
# value), one it lacks that shares a category with one it has (F2 beside F1), and
# one of a reduction never staged.
write("totalizers-alone.txt",
      [e13(124, "F2", 500), e13(124, "DT", 2), e13(999, "01T1800", 100)])

# The totalizers of a reduction ahead of its E12 line.
write("totalizers-before-reduction.txt",
      [e01(), e13(124, "01T1800", 15000), e13(124, "I1", 5000),
       e12(124, 4, 4600, "20180727", "20180727", "180600", 20000),
       ead()])

# Record tags inside other fields: the serial number holds "E12", "E13", "E01" and
# "E10"; the signature, being hexadecimal, holds them too.
TAGGED_SERIAL = "QBE12E13E01E10000007"
write("tags-inside-lines.txt",
      [e01(serial=TAGGED_SERIAL), e02(serial=TAGGED_SERIAL, name="LOJA E12 E13 COMERCIO"),
       e12(7, 1, 50, "20180801", "20180801", "120000", 1000, serial=TAGGED_SERIAL),
       e13(7, "I1", 1000, serial=TAGGED_SERIAL),
       "E14" + x(TAGGED_SERIAL, 20) + " " + x(MODEL, 20) + n(1, 2) + n(51, 6) + "E13E12",
       ead(signature=("E01E10E12E13" + "0" * 244))])

# A file whose last line is a totalizer, without a break after it.
write("last-line-totalizer.txt",
      [e01(), e12(200, 1, 10, "20180901", "20180901", "080000", 4200), e13(200, "I1", 4200)],
      final_break=False)

# A file of one line: a reduction.
write("one-line.txt", [e12(201, 1, 11, "20180902", "20180902", "080000", 0)], final_break=False)

# Where the brand and the COO range of each reduction come from.
write("brand-and-coo-order.txt",
      [e12(1, 1, 1, "20180101", "20180101", "070000", 100),
       e01(brand="PRIMEIRA MARCA"), e10(100, 150),
       e12(2, 1, 150, "20180102", "20180102", "070000", 200),
       e10(151, 199), e01(brand="SEGUNDA MARCA"),
       e12(3, 1, 199, "20180103", "20180103", "070000", 300),
       ead()])

# Lines cut short: no error, short or empty texts. The reduction keeps its dates
# and its gross sales, without which it would be a bad line, and loses its last
# column.
write("short-lines.txt",
      ["E01" + SERIAL + " ECF", e10(4400, 4521)[:62], e12(9, 1, 1, "20180105", "20180105", "070000", 1)[:100],
       ead()])

# The same small file in each encoding; the brand has letters outside ASCII.
ACCENTED = [e01(brand="AUTOMAÇÃO BRASÍLIA"), e12(300, 1, 1, "20181010", "20181010", "101010", 99),
            e13(300, "NS1", 99), ead()]
write("windows-1252.txt", ACCENTED)
write("utf8-bom.txt", ACCENTED, encoding="utf-8", bom=b"\xef\xbb\xbf")
write("utf16le-bom.txt", ACCENTED, encoding="utf-16-le", bom=b"\xff\xfe")
write("utf16be-bom.txt", ACCENTED, encoding="utf-16-be", bom=b"\xfe\xff")
# Without a mark: UTF-8 told by its bytes; UTF-16 ends at its first NUL, with no line.
write("utf8-no-bom.txt", ACCENTED, encoding="utf-8")
write("utf16le-no-bom.txt", ACCENTED, encoding="utf-16-le")
# UTF-8 without a mark, with bytes that are not UTF-8 (Windows-1252 letters): in the
# description of an item, which is not read; beside UTF-8 letters in the brand; in
# the model of a reduction, whose UTF-8 letter lies before the columns of the dates,
# which would shift if it were read as two characters.
UTF8_MODEL = "ECF-IF QB4000 VERSÃO"


def in_two_encodings(line, windows_1252_part=None):
    """line in UTF-8 but for windows_1252_part (all of it by default), in Windows-1252."""
    if windows_1252_part is None:
        return line.encode("cp1252")
    before, after = line.split(windows_1252_part, 1)
    return before.encode("utf-8") + windows_1252_part.encode("cp1252") + after.encode("utf-8")


def stray_bytes(brand=None, model=None, item=None):
    """The lines of the file, each part named written in Windows-1252."""
    lines = [e01(brand="AUTOMAÇÃO BRASÍLIA"),
             e12(300, 1, 1, "20181010", "20181010", "101010", 99, model=UTF8_MODEL.replace("4000", model or "4000")),
             e13(300, "NS1", 99, model=UTF8_MODEL), e15(2, 1, "FEIJÃO CARIOCA 1 KG"), ead()]
    parts = [brand, model, None, item, None]
    return [in_two_encodings(line, part) if part else line.encode("utf-8") for line, part in zip(lines, parts)]


write("stray-byte-in-item.txt", stray_bytes(item="FEIJÃO"))
write("stray-byte-in-brand.txt", stray_bytes(brand="BRASÍLIA"))
write("stray-byte-in-model.txt", stray_bytes(model="400Ç"))
# Files that hold no reduction: the printer's identification alone.
write("identification-only.txt", [e01(), e02(), ead()])

# Values that are not 13 digits, each on line 7.
def bad_value(value):
    return [e01(), e02(), e10(1, 2), e12(500, 1, 1, "20181111", "20181111", "111111", 300),
            e13(500, "01T1800", 100), e13(500, "I1", 100), e13(500, "N1", value), ead()]


write("value-with-letter.txt", bad_value("00000000123A5"))
write("value-with-blank.txt", bad_value("000000 012345"))
write("value-with-sign.txt", bad_value("-000000012345"))
write("value-too-short.txt", bad_value("12345"))
write("value-missing.txt", bad_value(""))


# Reduction dates that are no day of the calendar, or none a fiscal printer wrote,
# each on line 4.
def bad_date(date, issue_date):
    line = ("E12" + x(SERIAL, 20) + " " + x(MODEL, 20) + n(1, 2) + n(600, 6) + n(1, 6) + n(1, 6)
            + date + issue_date)
    return [e01(), e02(), e10(1, 2), line + "111111" + n(100, 14) + "N" if len(line) == 80 else line,
            e13(600, "I1", 100), ead()]


write("date-month-13.txt", bad_date("20181311", "20181111"))
write("date-30-february.txt", bad_date("20180230", "20180230"))
write("date-zeros.txt", bad_date("00000000", "20181111"))
write("issue-date-blanks.txt", bad_date("20181111", "        "))
write("date-missing.txt", bad_date("", ""))
write("date-before-1990.txt", bad_date("19891231", "19900101"))

# A download cut short between the totalizer lines: the reduction's gross sales of
# 300,00 but two of its three totalizers, each of 100,00.
write("totalizers-cut-short.txt",
      [e01(), e10(800, 850), e12(700, 5, 850, "20181201", "20181201", "200000", 30000),
       e12(701, 5, 860, "20181202", "20181202", "200000", 10000),
       e13(700, "01T1800", 10000), e13(700, "I1", 10000), e13(701, "I1", 10000)])

# For the command line: the export's checks, and one CRZ on two ECFs. Reductions 1
# to 3 carry an exempt totalizer equal to their gross sales, so only the check named
# fails: 1 an hour past the day, 2 a serial number with "/", 3 a non-fiscal
# operation the gross sales leave out; CRZ 5 is on two serial numbers.
OTHER_SERIAL = "QB0911BR000000299999"
write("command-line-checks.txt",
      [e01(), e10(700, 790),
       e12(1, 4, 710, "20180801", "20180801", "250000", 1000),
       e13(1, "I1", 1000),
       e12(2, 4, 720, "20180802", "20180802", "090000", 2000, serial="QB0911/R000000275968"),
       e13(2, "I1", 2000, serial="QB0911/R000000275968"),
       e12(3, 4, 730, "20180803", "20180803", "090000", 3000),
       e13(3, "I1", 3000), e13(3, "OPNF", 500),
       e12(5, 4, 750, "20180805", "20180805", "090000", 5000),
       e13(5, "I1", 5000),
       e12(5, 9, 750, "20180805", "20180805", "091500", 5500, serial=OTHER_SERIAL),
       e13(5, "I1", 5500, serial=OTHER_SERIAL),
       ead()])

# A reduction without the E10 line that gives its COO range: the command line's
# --coo-inicial and --coo-final stand in for it.
write("without-coo-range.txt",
      [e01(), e12(900, 2, 950, "20181210", "20181210", "180000", 12345), e13(900, "01T1800", 12345), ead()])

# Texts that would drive a terminal: escape sequences in the serial number, a tab,
# a backslash and a right-to-left override in the model.
CONTROL_SERIAL = "QB\x1b[31mX\x1b[0m"
CONTROL_MODEL = "ECF\tIF\\\u202eQB"
write("control-characters.txt",
      [e01(), e12(1, 1, 10, "20180901", "20180901", "080000", 100, serial=CONTROL_SERIAL, model=CONTROL_MODEL),
       e13(1, "I1", 100, serial=CONTROL_SERIAL, model=CONTROL_MODEL), ead()],
      encoding="utf-8", bom=b"\xef\xbb\xbf")

# Runs of consecutive reductions, one ECF each, for exporting many at once.
# QB0911BR000000275968, CRZ 120 to 125, user 01, each after its own E10 line: 121
# has a non-fiscal operation its gross sales leave out, 122 sold nothing, 123 lost
# a totalizer (its E12 line says 500,00, its totalizers 450,00), 124 has many
# totalizers (its file is the largest). Its grand totals, from 10.000,00 on 125
# back by the gross sales each document carries (123's 450,00): 124 9.999,01,
# 123 8.764,45, 122 8.314,45, 121 8.314,45, 120 8.233,95.
RUN = [
    (120, "20180820", 12000, [("01T1800", 10000), ("F1", 2000)]),
    (121, "20180821", 8050, [("I1", 8050), ("OPNF", 1000)]),
    (122, "20180822", 0, []),
    (123, "20180823", 50000, [("01T1800", 45000)]),
    (124, "20180824", 123456, [("01T1800", 50000), ("02T0700", 23456), ("03T1200", 10000), ("04T2500", 10000),
                               ("F1", 10000), ("I1", 10000), ("N1", 5000), ("05S0500", 5000)]),
    (125, "20180825", 99, [("N1", 99)]),
]
GAP_SERIAL = "QB0911BR000000400001"  # CRZ 40, 41 and 43: 42 is missing
USER_SERIAL = "QB0911BR000000400002"  # CRZ 10 of user 01, 11 of user 02
REFUSED_SERIAL = "QB0911BR000000400003"  # CRZ 7, and 8 dated at an hour past the day
run_lines = [e01()]
for crz, date, gross, totalizers in RUN:
    coo = 5000 + 10 * (crz - 120)
    run_lines += [e10(coo + 1, coo + 10, crz=crz), e12(crz, 7, coo + 10, date, date, "220000", gross)]
    run_lines += [e13(crz, code, cents) for code, cents in totalizers]
for crz in (40, 41, 43):
    run_lines += [e12(crz, 1, crz, "201809%02d" % (crz - 30), "201809%02d" % (crz - 30), "210000", 1000,
                      serial=GAP_SERIAL),
                  e13(crz, "I1", 1000, serial=GAP_SERIAL)]
for crz, user in ((10, 1), (11, 2)):
    run_lines += [e12(crz, 1, crz, "201810%02d" % crz, "201810%02d" % crz, "210000", 1000, serial=USER_SERIAL,
                      user=user),
                  e13(crz, "I1", 1000, serial=USER_SERIAL, user=user)]
for crz, hour in ((7, "210000"), (8, "250000")):
    run_lines += [e12(crz, 1, crz, "201811%02d" % crz, "201811%02d" % crz, hour, 1000, serial=REFUSED_SERIAL),
                  e13(crz, "I1", 1000, serial=REFUSED_SERIAL)]
write("consecutive-reductions.txt", run_lines + [ead()])
