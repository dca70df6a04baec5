#!/usr/bin/env python3
"""Writes the sample force-grid files: the static wind of a level, one force
per grid point, as little-endian float pairs (x, y), bottom row first, each
row from left to right.

    data/Skylume/forcegrids/playground.bfg
        the playground's wind over its camera's world frame (-30, -5, 60, 40)
        at the force grid's cell size 1: 60 x 40 points, the point of column
        c and row r at (-30 + c, -5 + r). An updraft rises over the valley
        between the walls, strongest over its middle and weakening with
        height; a swirl turns counter-clockwise beside it, right of the
        right wall.

    data/Skylume/forcegrids/movement.bfg
        the movement showcase's wind over its camera's world frame
        (-24, -14, 48, 28) at cell size 1: 48 x 28 points. One patch blows
        east over the maze's right half (x 8 .. 20, y -9 .. -5), calm
        elsewhere.

    data/Skylume/forcegrids/test_flight.bfg
        the flight course's wind ("test_flight") over its camera's world
        frame (-160, -80, 320, 160) at cell size 2: 160 x 80 points, wider
        than the view so that wind followers can start outside it. An
        updraft rises over the left half (x -90 .. -20), strongest low over
        its middle, a little weaker than a fifth of gravity where the bird
        starts (-60, 0), so an idling bird sinks slowly until it floats; a
        wind blows west over the right half and on beyond the view's right
        edge (x from 20, y 0 .. 60).

    data/Skylume/forcegrids/sp_forst_wind.bfg
        the wind course's breeze ("sp_forst_wind") over its camera's world
        frame (-160, -80, 320, 160) at cell size 2: 160 x 80 points. A
        steady breeze of 3 blows east along the whole course above the
        ground; the gusts, the kite's trail and the twister add to it at run
        time.

The level's resource file names the grid with the same size
(<forcegrid name="playgroundWind" cells="60 40"/>): the engine reads the
records in its own grid's order, so a file made for another size would land
shifted. Every run writes the same bytes.
"""

import math
import os
import struct

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

FRAME = (-30.0, -5.0, 60.0, 40.0)  # x, y, width, height of "camera1"'s worldFrame
CELL = 1.0                         # the ForceGrid's cellSize


def playground_force(x, y):
    fx = fy = 0.0
    # Updraft between the walls (x -20 .. 20), above the ground.
    if -20.0 <= x <= 20.0 and y >= 0.0:
        across = math.cos(x / 20.0 * math.pi / 2.0)
        fy += 8.0 * across * across * math.exp(-y / 25.0)
    # Swirl round (25.5, 24), radius 4.5, strongest half way out.
    dx, dy = x - 25.5, y - 24.0
    r = math.hypot(dx, dy)
    if 0.0 < r < 4.5:
        strength = 6.0 * math.sin(r / 4.5 * math.pi)
        fx += -dy / r * strength
        fy += dx / r * strength
    return fx, fy


MOVEMENT_FRAME = (-24.0, -14.0, 48.0, 28.0)


def movement_force(x, y):
    if 8.0 <= x <= 20.0 and -9.0 <= y <= -5.0:
        return 8.0, 0.0
    return 0.0, 0.0


FLIGHT_FRAME = (-160.0, -80.0, 320.0, 160.0)
FLIGHT_CELL = 2.0


def flight_force(x, y):
    fx = fy = 0.0
    if -90.0 <= x <= -20.0:
        across = math.cos((x + 55.0) / 35.0 * math.pi / 2.0)
        fy += 4.0 * across * across * math.exp(-(y + 40.0) / 40.0)
    if x >= 20.0 and 0.0 <= y <= 60.0:
        fx -= 8.0
    return fx, fy


def forest_wind_force(x, y):
    if y >= -60.0:
        return 3.0, 0.0
    return 0.0, 0.0


def write(path, columns, rows, force, frame=FRAME, cell=CELL):
    data = bytearray()
    for r in range(rows):
        for c in range(columns):
            x = frame[0] + c * cell
            y = frame[1] + r * cell
            data += struct.pack("<ff", *force(x, y))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    columns = int(FRAME[2] / CELL)  # truncated, as the force grid counts them
    rows = int(FRAME[3] / CELL)
    write(os.path.join(ROOT, "data", "Skylume", "forcegrids", "playground.bfg"), columns, rows, playground_force)
    write(os.path.join(ROOT, "data", "Skylume", "forcegrids", "movement.bfg"), int(MOVEMENT_FRAME[2] / CELL),
          int(MOVEMENT_FRAME[3] / CELL), movement_force, MOVEMENT_FRAME)
    write(os.path.join(ROOT, "data", "Skylume", "forcegrids", "test_flight.bfg"), int(FLIGHT_FRAME[2] / FLIGHT_CELL),
          int(FLIGHT_FRAME[3] / FLIGHT_CELL), flight_force, FLIGHT_FRAME, FLIGHT_CELL)
    write(os.path.join(ROOT, "data", "Skylume", "forcegrids", "sp_forst_wind.bfg"), int(FLIGHT_FRAME[2] / FLIGHT_CELL),
          int(FLIGHT_FRAME[3] / FLIGHT_CELL), forest_wind_force, FLIGHT_FRAME, FLIGHT_CELL)


if __name__ == "__main__":
    main()
