#!/usr/bin/env python3
"""Writes happymonday.xml: the national holidays of Japan from 2000 to 2050 that do not fall
on the same month and day in every one of those years.

The yearly holiday master that ships with the suite flags the holidays that do fall on the
same month and day every year (FIXED_EVERY_YEAR below); the moved-holiday list holds every
other holiday, so that the two together give every national holiday and rest day of each year.

Rules (National Holiday Act as amended):
  - Happy Monday days: Coming of Age Day and Sports Day on the 2nd Monday of January and
    October from 2000; Marine Day and Respect for the Aged Day on the 3rd Monday of July and
    September from 2003 (before: 07-20 and 09-15).
  - Vernal and autumnal equinox days by the approximation formula used for 1980-2099.
  - Emperor's Birthday 12-23 until 2018, none in 2019, 02-23 from 2020.
  - Showa Day (Greenery Day until 2006) 04-29; Greenery Day 05-04 from 2007.
  - Mountain Day 08-11 from 2016.
  - 2019: enthronement days 05-01 and 10-22.
  - 2020 and 2021: Marine Day, Sports Day and Mountain Day moved for the Olympic Games.
  - Substitute holiday: a holiday on a Sunday makes the next day a holiday; from 2007 the next
    day that is not a holiday.
  - Bridging holiday: a day between two holidays is a holiday; until 2006 not when it is a
    Sunday or a substitute holiday.

It also writes holiday_libraries.xml: the default holiday libraries in the form the libraries
read from the XML defaults document (/dataRoot/YearHolidayLib and /dataRoot/WeekHolidayLib),
with the yearly master "国民の休日" and a few weekly patterns.

Run it from anywhere: python3 gen_holidays.py [output folder]
"""

import datetime
import os
import sys
from xml.sax.saxutils import quoteattr

FIRST_YEAR = 2000
LAST_YEAR = 2050


def nth_monday(year, month, n):
    first = datetime.date(year, month, 1)
    offset = (0 - first.weekday()) % 7  # Monday is 0
    return first + datetime.timedelta(days=offset + 7 * (n - 1))


def vernal_equinox_day(year):
    return int(20.8431 + 0.242194 * (year - 1980) - int((year - 1980) / 4))


def autumnal_equinox_day(year):
    return int(23.2488 + 0.242194 * (year - 1980) - int((year - 1980) / 4))


def statutory_holidays(year):
    """The days named in the Act (国民の祝日) of one year: date -> name."""
    d = datetime.date
    h = {}
    h[d(year, 1, 1)] = "元日"
    h[nth_monday(year, 1, 2)] = "成人の日"
    h[d(year, 2, 11)] = "建国記念の日"
    if year >= 2020:
        h[d(year, 2, 23)] = "天皇誕生日"
    h[d(year, 3, vernal_equinox_day(year))] = "春分の日"
    h[d(year, 4, 29)] = "昭和の日" if year >= 2007 else "みどりの日"
    h[d(year, 5, 3)] = "憲法記念日"
    if year >= 2007:
        h[d(year, 5, 4)] = "みどりの日"
    h[d(year, 5, 5)] = "こどもの日"
    if year == 2020:
        h[d(2020, 7, 23)] = "海の日"
        h[d(2020, 7, 24)] = "スポーツの日"
        h[d(2020, 8, 10)] = "山の日"
    elif year == 2021:
        h[d(2021, 7, 22)] = "海の日"
        h[d(2021, 7, 23)] = "スポーツの日"
        h[d(2021, 8, 8)] = "山の日"
    else:
        h[d(year, 7, 20) if year < 2003 else nth_monday(year, 7, 3)] = "海の日"
        if year >= 2016:
            h[d(year, 8, 11)] = "山の日"
        h[nth_monday(year, 10, 2)] = "スポーツの日" if year >= 2020 else "体育の日"
    h[d(year, 9, 15) if year < 2003 else nth_monday(year, 9, 3)] = "敬老の日"
    h[d(year, 9, autumnal_equinox_day(year))] = "秋分の日"
    h[d(year, 11, 3)] = "文化の日"
    h[d(year, 11, 23)] = "勤労感謝の日"
    if year <= 2018:
        h[d(year, 12, 23)] = "天皇誕生日"
    if year == 2019:
        h[d(2019, 5, 1)] = "天皇の即位の日"
        h[d(2019, 10, 22)] = "即位礼正殿の儀の行われる日"
    return h


def holidays(year):
    """Every national holiday and rest day of one year: date -> name."""
    statutory = statutory_holidays(year)
    result = dict(statutory)
    one = datetime.timedelta(days=1)
    # Substitute holidays.
    substitutes = set()
    for day in sorted(statutory):
        if day.weekday() != 6:  # Sunday
            continue
        next_day = day + one
        if year >= 2007:
            while next_day in statutory:
                next_day += one
        elif next_day in statutory:
            continue
        result[next_day] = "振替休日"
        substitutes.add(next_day)
    # Bridging holidays.
    day = datetime.date(year, 1, 2)
    while day.year == year and day < datetime.date(year, 12, 31):
        if day not in statutory and day - one in statutory and day + one in statutory:
            if year >= 2007 or (day.weekday() != 6 and day not in substitutes):
                result.setdefault(day, "国民の休日")
        day += one
    return {k: v for k, v in result.items() if k.year == year}


def all_holidays():
    return {day: name for year in range(FIRST_YEAR, LAST_YEAR + 1) for day, name in holidays(year).items()}


def fixed_every_year(days):
    """The (month, day) pairs that are a holiday in every year of the range."""
    by_year = {}
    for day in days:
        by_year.setdefault(day.year, set()).add((day.month, day.day))
    years = [by_year.get(y, set()) for y in range(FIRST_YEAR, LAST_YEAR + 1)]
    return sorted(set.intersection(*years))


# Weekly patterns of the default weekly library: name -> weekdays (0 = Sunday) off in every week.
WEEKLY_PATTERNS = [("週休なし", []), ("日曜休み", [0]), ("土日休み", [0, 6])]


def write_libraries(out, fixed):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             "<!-- The default holiday libraries. Generated by gen_holidays.py; do not edit by hand. -->",
             "<dataRoot>",
             '  <YearHolidayLib Default="国民の休日">',
             '    <YearHoliday id="1" Name="国民の休日">']
    lines += ['      <Holiday Month="%d" Day="%d"/>' % md for md in sorted(fixed)]
    lines += ["    </YearHoliday>", "  </YearHolidayLib>", '  <WeekHolidayLib Default="週休なし">']
    for i, (name, weekdays) in enumerate(WEEKLY_PATTERNS, 1):
        lines.append('    <WeekHoliday id="%d" Name="%s">' % (i, name))
        lines += ['      <Holiday WeekDay="%d" Week="-1"/>' % wd for wd in weekdays]
        lines.append("    </WeekHoliday>")
    lines += ["  </WeekHolidayLib>", "</dataRoot>"]
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(folder, "happymonday.xml")
    days = all_holidays()
    fixed = set(fixed_every_year(days))
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             "<!-- National holidays of Japan, %d-%d, that do not fall on the same month and day every year."
             % (FIRST_YEAR, LAST_YEAR),
             "     Those that do (%s) are flagged in the default yearly master."
             % ", ".join("%02d-%02d" % md for md in sorted(fixed)),
             "     Generated by gen_holidays.py; do not edit by hand. -->",
             "<YearHolidays>"]
    for day in sorted(days):
        if (day.month, day.day) in fixed:
            continue
        lines.append("  <YearHoliday date=%s name=%s/>" % (quoteattr(day.isoformat()), quoteattr(days[day])))
    lines.append("</YearHolidays>")
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    write_libraries(os.path.join(folder, "holiday_libraries.xml"), fixed)


if __name__ == "__main__":
    main()
