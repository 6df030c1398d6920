#!/usr/bin/env python3
"""Makes the critter's figure: the skinned mesh, its colour atlas, the animation clips, the
animator controller and the figure template (see README.md beside this file).

Standard library only. The output is the same on every run, so the files under content/ can be
checked against the tool at any time (--check).
"""

import argparse
import json
import math
import os
import struct
import sys
import zlib

# ---------------------------------------------------------------------------------------------
# Skeleton
# ---------------------------------------------------------------------------------------------

# Bones in the fixed order of the mesh's bone indices and the template's bone list: name,
# parent (None: directly below the figure object) and rest position in the figure's space
# (origin at the soles, facing +x, +y up; the figure's left side is +z, away from the viewer).
BONES = [
    ("Pelvis", None, (0.0, 0.58, 0.0)),
    ("LeftHips", "Pelvis", (0.0, 0.52, 0.085)),
    ("LeftKnee", "LeftHips", (0.0, 0.30, 0.085)),
    ("LeftFoot", "LeftKnee", (0.0, 0.08, 0.085)),
    ("RightHips", "Pelvis", (0.0, 0.52, -0.085)),
    ("RightKnee", "RightHips", (0.0, 0.30, -0.085)),
    ("RightFoot", "RightKnee", (0.0, 0.08, -0.085)),
    ("MiddleSpine", "Pelvis", (0.0, 0.72, 0.0)),
    ("Head", "MiddleSpine", (0.0, 0.90, 0.0)),
    ("LeftArm", "MiddleSpine", (0.0, 0.855, 0.18)),
    ("LeftElbow", "LeftArm", (0.0, 0.715, 0.195)),
    ("LeftHand", "LeftElbow", (0.0, 0.575, 0.2)),
    ("RightArm", "MiddleSpine", (0.0, 0.855, -0.18)),
    ("RightElbow", "RightArm", (0.0, 0.715, -0.195)),
    ("RightHand", "RightElbow", (0.0, 0.575, -0.2)),
]
BONE_INDEX = {name: i for i, (name, _, _) in enumerate(BONES)}
BONE_PARENT = {name: parent for name, parent, _ in BONES}
BONE_REST = {name: pos for name, _, pos in BONES}

# The figure object below the animator's object (the critter's root): curve paths start here.
FIGURE_OBJECT = "Figure"


def bone_path(name):
    """The object path of a bone below the figure object ("Pelvis/LeftHips")."""
    parts = []
    while name is not None:
        parts.append(name)
        name = BONE_PARENT[name]
    return "/".join(reversed(parts))


def rest_local_position(name):
    parent = BONE_PARENT[name]
    pos = BONE_REST[name]
    if parent is None:
        return pos
    return sub(pos, BONE_REST[parent])


# ---------------------------------------------------------------------------------------------
# Colour atlas: one column per part, one row per colour set (row 0 at the top, v = 1)
# ---------------------------------------------------------------------------------------------

PARTS = ["Skin", "Shirt", "Pants", "Shoes", "Hair"]
PART_SIZE = 0.2  # width of a column in texture coordinates
COLOR_SIZE = 0.2  # height of a row in texture coordinates
COLOR_ROWS = 4  # colour sets the colorizer may choose from (row 4 of the texture is unused)
ATLAS_PIXELS = 320  # the texture is square; a cell is 64 x 64 pixels
CELL_PIXELS = int(ATLAS_PIXELS * PART_SIZE)

# Colour sets, row by row (row 0 is the figure as loaded).
ATLAS_COLORS = [
    # Skin            Shirt            Pants            Shoes            Hair
    [(255, 213, 170), (60, 145, 230), (55, 65, 135), (115, 65, 35), (95, 58, 28)],
    [(230, 176, 128), (225, 70, 60), (95, 65, 45), (40, 40, 44), (240, 205, 95)],
    [(165, 112, 76), (75, 185, 90), (75, 75, 82), (236, 236, 236), (32, 27, 24)],
    [(255, 228, 204), (250, 200, 50), (145, 45, 110), (200, 45, 45), (215, 100, 40)],
]
EYE_COLOR = (38, 32, 44)
# The eyes are a dark patch in the lower right of every Skin cell (pixels within a cell, from
# its top left corner). Skin samples the cell's upper left, the eyes the patch's centre, so the
# colorizer moves both with the Skin part.
EYE_PATCH = (40, 40, 64, 64)  # x0, y0, x1, y1 (exclusive)


def cell_uv(part_index, px, py):
    """Texture coordinate of pixel (px, py) inside the row-0 cell of a part (from its top left)."""
    u = (part_index * CELL_PIXELS + px) / ATLAS_PIXELS
    v = 1.0 - py / ATLAS_PIXELS
    return (u, v)


UV_OF = {
    "Skin": cell_uv(0, 16, 16),
    "Eyes": cell_uv(0, (EYE_PATCH[0] + EYE_PATCH[2]) / 2, (EYE_PATCH[1] + EYE_PATCH[3]) / 2),
}
for _i, _p in enumerate(PARTS):
    UV_OF.setdefault(_p, cell_uv(_i, CELL_PIXELS / 2, CELL_PIXELS / 2))


def atlas_pixels():
    """RGBA rows of the atlas, top row first."""
    rows = []
    for y in range(ATLAS_PIXELS):
        cell_row = y // CELL_PIXELS
        colours = ATLAS_COLORS[cell_row] if cell_row < len(ATLAS_COLORS) else ATLAS_COLORS[0]
        line = bytearray()
        for x in range(ATLAS_PIXELS):
            col = x // CELL_PIXELS
            c = colours[col]
            inx, iny = x % CELL_PIXELS, y % CELL_PIXELS
            if col == 0 and EYE_PATCH[0] <= inx < EYE_PATCH[2] and EYE_PATCH[1] <= iny < EYE_PATCH[3]:
                c = EYE_COLOR
            line += bytes((c[0], c[1], c[2], 255))
        rows.append(bytes(line))
    return rows


def png_bytes(width, height, rows):
    """A PNG file of 8-bit RGBA rows (top row first), every row unfiltered."""

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + r for r in rows)
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


# ---------------------------------------------------------------------------------------------
# Small vector and rotation helpers (rotations as quaternions (x, y, z, w); Euler angles in
# degrees applied about z, then x, then y, as the engine reads them)
# ---------------------------------------------------------------------------------------------


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def scale(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def normalize(a):
    n = math.sqrt(dot(a, a))
    return scale(a, 1.0 / n) if n > 1e-12 else (0.0, 1.0, 0.0)


def quat_axis(axis, degrees):
    h = math.radians(degrees) / 2
    s = math.sin(h)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(h))


def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (
        aw * bx + ax * bw + ay * bz - az * by,
        aw * by - ax * bz + ay * bw + az * bx,
        aw * bz + ax * by - ay * bx + az * bw,
        aw * bw - ax * bx - ay * by - az * bz,
    )


def quat_rotate(q, v):
    qv = (q[0], q[1], q[2])
    t = scale(cross(qv, v), 2.0)
    return add(add(v, scale(t, q[3])), cross(qv, t))


def euler(e):
    return quat_mul(quat_mul(quat_axis((0, 1, 0), e[1]), quat_axis((1, 0, 0), e[0])), quat_axis((0, 0, 1), e[2]))


# ---------------------------------------------------------------------------------------------
# Mesh
# ---------------------------------------------------------------------------------------------


class MeshBuilder:
    """Vertices with normal, texture coordinate and one bone each (rigid skinning), and
    triangles wound so that cross(b - a, c - a) points out of the surface."""

    def __init__(self):
        self.positions, self.normals, self.uvs, self.bones, self.parts = [], [], [], [], []
        self.triangles = []
        self.shapes = []  # (name, part, bone, kind, numbers) for the summary

    def vertex(self, p, n, part, bone):
        self.positions.append(p)
        self.normals.append(normalize(n))
        self.uvs.append(UV_OF[part])
        self.bones.append(BONE_INDEX[bone])
        self.parts.append(part)
        return len(self.positions) - 1

    def triangle(self, a, b, c, inside):
        """Adds a triangle, turned to face away from `inside` (a point within the shape)."""
        pa, pb, pc = self.positions[a], self.positions[b], self.positions[c]
        n = cross(sub(pb, pa), sub(pc, pa))
        centre = scale(add(add(pa, pb), pc), 1.0 / 3.0)
        if dot(n, sub(centre, inside)) < 0:
            b, c = c, b
        self.triangles.append((a, b, c))

    def grid(self, rings, inside):
        """Closes a surface given as rings of equal length; a ring of one index is a pole."""
        for r0, r1 in zip(rings, rings[1:]):
            count = max(len(r0), len(r1))
            for j in range(count):
                j1 = (j + 1) % count
                if len(r0) == 1:
                    self.triangle(r0[0], r1[j], r1[j1], inside)
                elif len(r1) == 1:
                    self.triangle(r0[j], r0[j1], r1[0], inside)
                else:
                    self.triangle(r0[j], r0[j1], r1[j1], inside)
                    self.triangle(r0[j], r1[j1], r1[j], inside)


def frame_for(axis):
    """Two unit vectors perpendicular to `axis` and to each other (the first as close to +x or
    +z as the axis allows, so the cross-section radii line up with the figure's axes)."""
    a = normalize(axis)
    ref = (0.0, 0.0, 1.0) if abs(a[2]) < 0.9 else (1.0, 0.0, 0.0)
    e3 = normalize(sub(ref, scale(a, dot(ref, a))))
    e2 = normalize(cross(e3, a))
    return e2, e3


def ellipsoid(m, name, part, bone, centre, radii, segments, rings, axis=(0, 1, 0), max_polar=180.0, floor=None):
    """An ellipsoid about `axis` (radius radii[0] along it, radii[1] and radii[2] across), or the
    cap of it within `max_polar` degrees of the axis. Vertices below y = `floor` are pressed onto
    that plane (a flat sole)."""
    e1 = normalize(axis)
    e2, e3 = frame_for(e1)
    r1, r2, r3 = radii
    closed = max_polar >= 180.0
    ring_ids = []
    for i in range(rings + 1):
        theta = math.radians(max_polar) * i / rings
        ct, st = math.cos(theta), math.sin(theta)
        count = 1 if (i == 0 or (closed and i == rings)) else segments
        ring = []
        for j in range(count):
            phi = 2 * math.pi * j / segments
            a, b, c = ct, st * math.cos(phi), st * math.sin(phi)
            p = add(centre, add(add(scale(e1, r1 * a), scale(e2, r2 * b)), scale(e3, r3 * c)))
            n = add(add(scale(e1, a / r1), scale(e2, b / r2)), scale(e3, c / r3))
            if floor is not None and p[1] < floor:
                p = (p[0], floor, p[2])
                n = (0.0, -1.0, 0.0)
            ring.append(m.vertex(p, n, part, bone))
        ring_ids.append(ring)
    m.grid(ring_ids, centre)
    if e1 == (0.0, 1.0, 0.0):
        dims = {"centre": centre, "halfSize": (r2, r1, r3)}
    else:
        dims = {"centre": centre, "radii": radii, "axis": e1}
    if floor is not None:
        dims["flatBelow"] = floor
    m.shapes.append((name, part, bone, "ellipsoid", dims))


def capsule(m, name, part, bone, a, b, radius, segments=8, cap_rings=3, depth_radius=None):
    """A capsule from `a` to `b` (the centres of its two end caps), `radius` across; when
    `depth_radius` is given the cross-section is an ellipse with that radius along z."""
    axis = normalize(sub(b, a))
    e2, e3 = frame_for(axis)
    r2, r3 = radius, depth_radius if depth_radius is not None else radius
    rings = []

    def ring_at(centre, along, frac_across):
        ring = []
        for j in range(segments):
            phi = 2 * math.pi * j / segments
            cb, sb = math.cos(phi), math.sin(phi)
            across = add(scale(e2, r2 * frac_across * cb), scale(e3, r3 * frac_across * sb))
            p = add(add(centre, scale(axis, along)), across)
            n = add(scale(axis, along / (radius * radius)), add(scale(e2, frac_across * cb / r2), scale(e3, frac_across * sb / r3)))
            ring.append(m.vertex(p, n, part, bone))
        return ring

    rings.append([m.vertex(sub(a, scale(axis, radius)), scale(axis, -1), part, bone)])
    for k in range(1, cap_rings + 1):
        t = (math.pi / 2) * k / cap_rings
        rings.append(ring_at(a, -radius * math.cos(t), math.sin(t)))
    for k in range(cap_rings, 0, -1):
        t = (math.pi / 2) * k / cap_rings
        rings.append(ring_at(b, radius * math.cos(t), math.sin(t)))
    rings.append([m.vertex(add(b, scale(axis, radius)), axis, part, bone)])
    m.grid(rings, scale(add(a, b), 0.5))
    m.shapes.append((name, part, bone, "capsule", {"from": a, "to": b, "radius": radius, "depthRadius": r3}))


def mirror_z(p):
    return (p[0], p[1], -p[2])


HEAD_CENTRE = (0.0, 1.09, 0.0)
HEAD_RADIUS = 0.2


# Segments and rings of each shape: the full figure, the medium one drawn at the size levels
# show critters (limbs a few pixels wide need few segments; about a third of the triangles) and the
# low one drawn when a critter covers few pixels (same shapes, bones and colours, about a fifth
# of the triangles).
DETAIL = {
    "full": {"hips": (10, 6), "torso": (10, 3), "head": (14, 9), "hair": (14, 6), "eye": (8, 4), "nose": (8, 4),
             "limb": (8, 3), "foot": (10, 6), "hand": (8, 5)},
    "medium": {"hips": (8, 4), "torso": (8, 2), "head": (12, 7), "hair": (12, 4), "eye": (4, 2), "nose": (4, 2),
               "limb": (6, 1), "foot": (8, 3), "hand": (6, 2)},
    "low": {"hips": (6, 3), "torso": (6, 1), "head": (8, 5), "hair": (8, 3), "eye": (4, 2), "nose": (4, 2),
            "limb": (4, 1), "foot": (6, 3), "hand": (4, 2)},
}


# The low figure is drawn while a critter's bounds are under this many pixels tall on the
# picture, the medium one under the second threshold (a level at 1280 x 720 shows its critters
# 80 to 110 pixels tall: medium); the full figure above it, close up.
LOW_DETAIL_BELOW_PIXELS = 72
MEDIUM_DETAIL_BELOW_PIXELS = 160


def build_mesh(detail="full"):
    d = DETAIL[detail]
    m = MeshBuilder()
    # Body: hips in the trousers, the torso in the shirt above them.
    ellipsoid(m, "hips", "Pants", "Pelvis", (0.0, 0.56, 0.0), (0.095, 0.125, 0.155), *d["hips"])
    capsule(m, "torso", "Shirt", "MiddleSpine", (0.0, 0.64, 0.0), (0.0, 0.80, 0.0), 0.13, *d["torso"], depth_radius=0.16)

    # Head: big and round, with hair over the top and back, eyes on both sides of the face
    # (so one shows in profile whichever way the critter walks) and a small nose.
    ellipsoid(m, "head", "Skin", "Head", HEAD_CENTRE, (HEAD_RADIUS,) * 3, *d["head"])
    hair_axis = normalize((-0.5, 1.0, 0.0))
    ellipsoid(m, "hair", "Hair", "Head", HEAD_CENTRE, (0.212, 0.212, 0.212), *d["hair"], axis=hair_axis, max_polar=75.0)
    for side, sign in (("left", 1.0), ("right", -1.0)):
        eye = normalize((0.72, 0.16, 0.62 * sign))
        centre = add(HEAD_CENTRE, scale(eye, HEAD_RADIUS * 0.97))
        ellipsoid(m, side + " eye", "Eyes", "Head", centre, (0.018, 0.045, 0.032), *d["eye"], axis=eye)
    ellipsoid(m, "nose", "Skin", "Head", (0.195, 1.06, 0.0), (0.035,) * 3, *d["nose"])

    # Limbs; the left ones at +z.
    for side, flip in (("Left", lambda p: p), ("Right", mirror_z)):
        hips, knee, foot = BONE_REST[side + "Hips"], BONE_REST[side + "Knee"], BONE_REST[side + "Foot"]
        capsule(m, side + " thigh", "Pants", side + "Hips", hips, add(knee, (0, 0.01, 0)), 0.062, *d["limb"])
        capsule(m, side + " shin", "Pants", side + "Knee", knee, (0.0, 0.11, foot[2]), 0.056, *d["limb"])
        ellipsoid(m, side + " foot", "Shoes", side + "Foot", (0.045, 0.06, foot[2]), (0.07, 0.105, 0.062), *d["foot"],
                  axis=(0, 1, 0), floor=0.0)
        arm, elbow, hand = BONE_REST[side + "Arm"], BONE_REST[side + "Elbow"], BONE_REST[side + "Hand"]
        capsule(m, side + " upper arm", "Shirt", side + "Arm", arm, elbow, 0.047, *d["limb"])
        capsule(m, side + " forearm", "Skin", side + "Elbow", elbow, flip((0.0, 0.605, 0.2)), 0.04, *d["limb"])
        ellipsoid(m, side + " hand", "Skin", side + "Hand", flip((0.0, 0.565, 0.2)), (0.052,) * 3, *d["hand"])
    return m


# The foot ellipsoid above is made about the y axis; its x radius is radii[1] and its height
# radii[0]. Points of the soles in each foot bone's space, for keeping feet on the ground.
SOLE_POINTS = [(-0.04, -0.08, 0.0), (0.13, -0.08, 0.0)]


# ---------------------------------------------------------------------------------------------
# Poses and clips
# ---------------------------------------------------------------------------------------------


def forward_kinematics(pose, pelvis_position):
    """World (figure-space) placement of every bone for a pose (bone -> Euler degrees)."""
    world = {}
    for name, parent, _ in BONES:
        local_rot = euler(pose.get(name, (0.0, 0.0, 0.0)))
        if parent is None:
            world[name] = (pelvis_position, local_rot)
        else:
            ppos, prot = world[parent]
            world[name] = (add(ppos, quat_rotate(prot, rest_local_position(name))), quat_mul(prot, local_rot))
    return world


def lowest_sole(pose, pelvis_position):
    world = forward_kinematics(pose, pelvis_position)
    low = None
    for foot in ("LeftFoot", "RightFoot"):
        pos, rot = world[foot]
        for p in SOLE_POINTS:
            y = add(pos, quat_rotate(rot, p))[1]
            low = y if low is None else min(low, y)
    return low


def catmull_rom(p0, p1, p2, p3, t):
    t2, t3 = t * t, t * t * t
    return 0.5 * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 + (-p0 + 3 * p1 - 3 * p2 + p3) * t3)


def sample_keys(keys, time, loop, length):
    """Value of a channel given as [(time, value), ...] at `time`: a Catmull-Rom spline through
    the keys, periodic for loops (the last key equals the first), held flat at the ends
    otherwise."""
    times = [k[0] for k in keys]
    values = [k[1] for k in keys]
    n = len(keys)
    if n == 1:
        return values[0]
    if time <= times[0]:
        return values[0]
    if time >= times[-1]:
        return values[-1]
    i = max(j for j in range(n - 1) if times[j] <= time)
    span = times[i + 1] - times[i]
    t = (time - times[i]) / span

    def at(j):
        if loop:
            return values[j % (n - 1)]  # the last key repeats the first
        return values[min(max(j, 0), n - 1)]

    p0, p3 = at(i - 1), at(i + 2)
    return catmull_rom(p0, at(i), at(i + 1), p3, t)


class Motion:
    """A clip written as key poses; the tool samples it densely for linear playback.

    poses: [(time, {bone: (x, y, z) Euler degrees}, pelvis offset or None)]. A grounded clip
    keeps the lowest point of the soles on the ground (y = 0) all the time and ignores the
    offsets; in one that is not, it does so up to its last key without an offset (a take-off),
    and after it the pelvis moves by the keys' offsets from its rest position.
    """

    def __init__(self, name, length, loop, poses, events=(), grounded=True, rate=30):
        self.name, self.length, self.loop, self.poses = name, length, loop, poses
        self.events, self.grounded, self.rate = list(events), grounded, rate


def channel(motion, bone, axis):
    return [(t, pose.get(bone, (0.0, 0.0, 0.0))[axis]) for t, pose, _ in motion.poses]


def pose_at(motion, time):
    pose = {}
    for name, _, _ in BONES:
        pose[name] = tuple(sample_keys(channel(motion, name, a), time, motion.loop, motion.length) for a in range(3))
    return pose


def pelvis_at(motion, time, pose):
    rest = BONE_REST["Pelvis"]
    standing = [t for t, _, off in motion.poses if off is None]
    if motion.grounded or (standing and time <= max(standing)):
        # Standing: the lowest point of the soles stays on the ground.
        return add(rest, (0.0, -lowest_sole(pose, rest), 0.0))
    # In the air: the offsets of the keys; a key without one stands on the ground.
    offsets = []
    for t, key_pose, off in motion.poses:
        if off is None:
            full = {name: key_pose.get(name, (0.0, 0.0, 0.0)) for name, _, _ in BONES}
            off = (0.0, -lowest_sole(full, rest), 0.0)
        offsets.append((t, off))
    off = tuple(sample_keys([(t, o[a]) for t, o in offsets], time, motion.loop, motion.length) for a in range(3))
    return add(rest, off)


def sample_times(motion):
    steps = max(1, round(motion.length * motion.rate))
    return [motion.length * i / steps for i in range(steps + 1)]


def clip_document(motion):
    times = sample_times(motion)
    poses = [pose_at(motion, t) for t in times]
    pelvis = [pelvis_at(motion, t, p) for t, p in zip(times, poses)]
    curves = [{
        "path": FIGURE_OBJECT + "/" + bone_path("Pelvis"),
        "property": "position",
        "keys": collapse([[t] + list(p) for t, p in zip(times, pelvis)]),
    }]
    for name, _, _ in BONES:
        keys = collapse([[t] + list(p[name]) for t, p in zip(times, poses)])
        curves.append({"path": FIGURE_OBJECT + "/" + bone_path(name), "property": "rotation", "keys": keys})
    doc = {"length": motion.length, "loop": motion.loop, "curves": curves}
    if motion.events:
        doc["events"] = [{"normalizedTime": t, "function": f} for t, f in motion.events]
    return doc


def collapse(keys):
    """Rounds the values and keeps one key for a channel that never changes."""
    rounded = [[round(k[0], 4)] + [round(v, 3) + 0.0 for v in k[1:]] for k in keys]
    if all(k[1:] == rounded[0][1:] for k in rounded):
        return [[0.0] + rounded[0][1:]]
    return rounded


def walk_poses(stride, knee_lift, arm_swing, lean, period):
    """A walk or run cycle: left foot forward at 0, right foot forward at half the period."""
    h = period / 2

    def contact(front, back, arm_front, arm_back):
        # front leg reaching forward (toe up), back leg pushing off (heel up); each foot turned
        # against its leg so it meets the ground nearly flat.
        p = {
            front + "Hips": (0, 0, stride), front + "Knee": (0, 0, -6), front + "Foot": (0, 0, -stride + 6 + 8),
            back + "Hips": (0, 0, -stride * 0.9), back + "Knee": (0, 0, -knee_lift * 0.35),
            back + "Foot": (0, 0, stride * 0.9 + knee_lift * 0.35 - 14),
            arm_back + "Arm": (0, 0, -arm_swing), arm_back + "Elbow": (0, 0, 12),
            arm_front + "Arm": (0, 0, arm_swing), arm_front + "Elbow": (0, 0, 12 + arm_swing * 0.8),
            "MiddleSpine": (0, 0, -lean), "Head": (0, 0, lean * 0.6),
            "Pelvis": (0, stride * 0.15, 0),
        }
        return p

    def passing(stance, swing):
        return {
            stance + "Hips": (0, 0, 2), stance + "Knee": (0, 0, -8), stance + "Foot": (0, 0, 6),
            swing + "Hips": (0, 0, stride * 0.45), swing + "Knee": (0, 0, -knee_lift), swing + "Foot": (0, 0, knee_lift * 0.55),
            "LeftArm": (0, 0, 0), "RightArm": (0, 0, 0), "LeftElbow": (0, 0, 14), "RightElbow": (0, 0, 14),
            "MiddleSpine": (0, 0, -lean), "Head": (0, 0, lean * 0.6),
        }

    left_front = contact("Left", "Right", "Right", "Left")
    right_front = contact("Right", "Left", "Left", "Right")
    right_front["Pelvis"] = (0, -stride * 0.15, 0)
    return [
        (0.0, left_front, None),
        (h / 2, passing("Left", "Right"), None),
        (h, right_front, None),
        (h + h / 2, passing("Right", "Left"), None),
        (period, left_front, None),
    ]


def both(pose, bone, left, right=None):
    """Sets the left and right bone of a pair; the right one mirrored across the x-y plane
    (x and y angles negated) unless given."""
    pose["Left" + bone] = left
    pose["Right" + bone] = right if right is not None else (-left[0], -left[1], left[2])
    return pose


def stand(**extra):
    p = {}
    both(p, "Arm", (-4, 0, 0))
    both(p, "Elbow", (0, 0, 8))
    p.update(extra)
    return p


def crouch(depth, lean, **extra):
    """Bent legs (depth: degrees at the hips), feet flat, the upper body leaning forward."""
    p = stand()
    both(p, "Hips", (0, 0, depth))
    both(p, "Knee", (0, 0, -depth * 1.8))
    both(p, "Foot", (0, 0, depth * 0.8))
    p["MiddleSpine"] = (0, 0, -lean)
    p["Head"] = (0, 0, lean * 0.5)
    p.update(extra)
    return p


def critter_motions():
    walk = Motion("CritterWalk", 0.6, True, walk_poses(stride=32, knee_lift=55, arm_swing=26, lean=4, period=0.6))
    run = Motion("CritterRun", 0.4, True, walk_poses(stride=42, knee_lift=90, arm_swing=50, lean=12, period=0.4))

    breathe_in = stand(MiddleSpine=(0, 0, 2), Head=(0, 0, -3))
    both(breathe_in, "Arm", (-7, 0, 3))
    look_up = stand(MiddleSpine=(0, 0, -1), Head=(0, 0, 9))
    idle = Motion("CritterIdle", 2.0, True, [
        (0.0, stand(), None), (0.5, breathe_in, None), (1.0, stand(), None), (1.5, look_up, None), (2.0, stand(), None),
    ])

    # Falling: arms thrown up and waving, legs kicking.
    def flail(phase):
        s = 1 if phase == 0 else -1
        p = {"MiddleSpine": (0, 0, 6), "Head": (0, 0, 12)}
        p["LeftArm"] = (28, 0, 158 + 12 * s)
        p["RightArm"] = (-28, 0, 158 - 12 * s)
        both(p, "Elbow", (0, 0, 18))
        p["LeftHips"] = (-6, 0, 18 + 14 * s)
        p["RightHips"] = (6, 0, 18 - 14 * s)
        p["LeftKnee"] = (0, 0, -45 + 15 * s)
        p["RightKnee"] = (0, 0, -45 - 15 * s)
        both(p, "Foot", (0, 0, 10))
        return p

    air = (0.0, 0.0, 0.0)
    falling = Motion("CritterFalling", 0.5, True, [
        (0.0, flail(0), air), (0.25, flail(1), air), (0.5, flail(0), air),
    ], grounded=False)

    # Block: feet apart, arms out along the way (one forward, one back), as a barrier that
    # reads from the side; the hands wave a little.
    def barrier(wave):
        p = {"MiddleSpine": (0, 0, 0), "Head": (0, 0, 3 * wave)}
        p["LeftArm"] = (-14, 0, 98 + 6 * wave)
        p["RightArm"] = (14, 0, -98 + 6 * wave)
        p["LeftElbow"] = (0, 0, 8 + 6 * wave)
        p["RightElbow"] = (0, 0, -8 + 6 * wave)
        p["LeftHand"] = (0, 0, 20 * wave)
        p["RightHand"] = (0, 0, 20 * wave)
        p["LeftHips"] = (-9, 0, 14)
        p["RightHips"] = (9, 0, -14)
        p["LeftKnee"] = (0, 0, -10)
        p["RightKnee"] = (0, 0, -4)
        p["LeftFoot"] = (0, 0, -4)
        p["RightFoot"] = (0, 0, 18)
        return p

    block = Motion("CritterBlock", 1.0, True, [
        (0.0, barrier(0), None), (0.25, barrier(1), None), (0.5, barrier(0), None), (0.75, barrier(-1), None),
        (1.0, barrier(0), None),
    ])

    # Jump: crouch, push off, tuck, open up into the falling pose; the event hands over to the
    # falling state near the end.
    push = stand(MiddleSpine=(0, 0, 4), Head=(0, 0, 6))
    both(push, "Hips", (0, 0, -8))
    both(push, "Knee", (0, 0, -4))
    both(push, "Foot", (0, 0, -22))
    push["LeftArm"], push["RightArm"] = (16, 0, 150), (-16, 0, 150)
    tuck = stand(MiddleSpine=(0, 0, -10), Head=(0, 0, 10))
    both(tuck, "Hips", (0, 0, 70))
    both(tuck, "Knee", (0, 0, -105))
    both(tuck, "Foot", (0, 0, 20))
    tuck["LeftArm"], tuck["RightArm"] = (30, 0, 165), (-30, 0, 165)
    both(tuck, "Elbow", (0, 0, 20))
    arms_back = crouch(45, 22)
    both(arms_back, "Arm", (-6, 0, -50))
    jump = Motion("CritterJump", 1.0, False, [
        (0.0, stand(), None),
        (0.08, arms_back, None),
        (0.18, push, None),
        (0.4, tuck, (0, 0.02, 0)),
        (0.75, flail(1), (0, 0, 0)),
        (1.0, flail(0), (0, 0, 0)),
    ], events=[(0.95, "OnJumpFinished")], grounded=False)

    # Bridge: bend down and pick a piece up with the right hand (TakeBridge), lift it, bend
    # forward and lay it ahead at the feet (PutBridge), straighten up.
    reach = crouch(48, 38)
    reach["RightArm"] = (10, 0, 30)
    reach["RightElbow"] = (0, 0, 10)
    reach["LeftArm"] = (-12, 0, -20)
    lift = crouch(14, 10)
    lift["RightArm"] = (12, 0, 95)
    lift["RightElbow"] = (0, 0, 35)
    lift["LeftArm"] = (-10, 0, 40)
    lay = crouch(50, 48)
    lay["RightArm"] = (6, 0, 72)
    lay["RightElbow"] = (0, 0, 8)
    lay["LeftArm"] = (-10, 0, 55)
    bridge = Motion("CritterBridge", 1.0, False, [
        (0.0, stand(), None), (0.3, reach, None), (0.5, lift, None), (0.75, lay, None), (1.0, stand(), None),
    ], events=[(0.3, "TakeBridge"), (0.75, "PutBridge")])

    # Throw: the bomb held in both hands in front, swung back over the head, thrown forward
    # (the bomb leaves the hands past 0.725 of the clip), follow through.
    def arms(pose, z, inward, elbow):
        # An arm turned `inward` degrees toward the middle, whether it points down or up.
        x = inward if math.cos(math.radians(z)) >= 0 else -inward
        pose["LeftArm"], pose["RightArm"] = (x, 0, z), (-x, 0, z)
        both(pose, "Elbow", (0, 0, elbow))
        return pose

    hold = arms(stand(), 55, 24, 40)
    wind = arms(stand(MiddleSpine=(0, 0, 14), Head=(0, 0, 6)), 170, 18, 30)
    wind["LeftHips"], wind["RightHips"] = (0, 0, 16), (0, 0, -14)
    wind["RightKnee"] = (0, 0, -12)
    back = arms(stand(MiddleSpine=(0, 0, 20), Head=(0, 0, 4)), 205, 16, 45)
    back["LeftHips"], back["RightHips"] = (0, 0, 18), (0, 0, -16)
    back["RightKnee"] = (0, 0, -14)
    release = arms(stand(MiddleSpine=(0, 0, -14), Head=(0, 0, -2)), 118, 14, 10)
    release["LeftHips"], release["RightHips"] = (0, 0, 16), (0, 0, -18)
    follow = arms(stand(MiddleSpine=(0, 0, -24), Head=(0, 0, 6)), 62, 10, 12)
    follow["LeftHips"], follow["RightHips"] = (0, 0, 20), (0, 0, -12)
    follow["LeftKnee"] = (0, 0, -14)
    throw = Motion("CritterThrow", 1.0, False, [
        (0.0, stand(), None), (0.2, hold, None), (0.48, wind, None), (0.62, back, None), (0.725, release, None),
        (0.85, follow, None), (1.0, stand(), None),
    ])
    return [walk, run, idle, falling, block, jump, bridge, throw]


# ---------------------------------------------------------------------------------------------
# Controller
# ---------------------------------------------------------------------------------------------

TRIGGERS = ["Walk", "Falling", "Idle", "Block", "Jump", "Run", "Bridge", "Throw"]
CROSS_FADE = 0.1  # seconds
# Where a looping state starts over when its own trigger comes again while it plays. The one
# case that happens in every game is the walk: the throw state fades into it and fires "Walk"
# when the fade has ended, 0.1 s (a sixth of the cycle) into the walk, so the walk restarts
# just there and the step goes on without a visible jump.
RESTART_OFFSET = {"Walk": 0.2}


def controller_document(motions):
    by_state = {
        "Walk": "CritterWalk", "Falling": "CritterFalling", "Idle": "CritterIdle", "Block": "CritterBlock",
        "Jump": "CritterJump", "Run": "CritterRun", "Bridge": "CritterBridge", "Throw": "CritterThrow",
    }
    loops = {s.name: s.loop for s in motions}
    behaviours = {"Bridge": ["CritterBehaviourBridge"], "Throw": ["BombThrowBehaviour"]}
    states = []
    for name in TRIGGERS:
        state = {"name": name, "clip": by_state[name]}
        if name in behaviours:
            state["behaviours"] = behaviours[name]
        transitions = []
        if loops[by_state[name]]:
            # A trigger is kept until a transition uses it; one that names the state already
            # playing would otherwise wait and pull the critter back here from its next state.
            restart = {"to": name, "conditions": [{"parameter": name, "mode": "If"}]}
            if name in RESTART_OFFSET:
                restart["offset"] = RESTART_OFFSET[name]
            transitions.append(restart)
        if name == "Throw":
            transitions.append({"to": "Walk", "exitTime": 1, "duration": CROSS_FADE})
        if transitions:
            state["transitions"] = transitions
        states.append(state)
    any_state = [{"to": name, "conditions": [{"parameter": name, "mode": "If"}], "duration": CROSS_FADE}
                 for name in TRIGGERS]
    return {
        "parameters": [{"name": n, "type": "trigger"} for n in TRIGGERS],
        "layers": [{"name": "Base Layer", "entry": "Walk", "states": states, "anyState": any_state}],
    }


# ---------------------------------------------------------------------------------------------
# Template
# ---------------------------------------------------------------------------------------------


def template_document():
    def node(name):
        entry = {"name": name, "position": [round(v, 4) + 0.0 for v in rest_local_position(name)], "rotation": [0, 0, 0]}
        kids = [node(n) for n, parent, _ in BONES if parent == name]
        if kids:
            entry["children"] = kids
        return entry

    return {
        "name": FIGURE_OBJECT,
        "components": [{
            "type": "SkinnedMeshRenderer",
            "sharedMesh": "CritterFigure",
            "bones": [{"ref": bone_path(n)} for n, _, _ in BONES],
            "rootBone": {"ref": bone_path("Pelvis")},
            "lowDetailMesh": "CritterFigureLow",
            "lowDetailBelowPixels": LOW_DETAIL_BELOW_PIXELS,
            "mediumDetailMesh": "CritterFigureMedium",
            "mediumDetailBelowPixels": MEDIUM_DETAIL_BELOW_PIXELS,
        }],
        "children": [node(n) for n, parent, _ in BONES if parent is None],
    }


def mesh_document(m):
    return {
        "vertices": [list(p) for p in m.positions],
        "normals": [list(n) for n in m.normals],
        "uv": [list(uv) for uv in m.uvs],
        "subMeshes": [[i for t in m.triangles for i in t]],
        "bindPoses": [{"position": list(BONE_REST[n])} for n, _, _ in BONES],
        "boneWeights": [[b, 1] for b in m.bones],
    }


# ---------------------------------------------------------------------------------------------
# Writing
# ---------------------------------------------------------------------------------------------


def number(x):
    if isinstance(x, bool):
        return "true" if x else "false"
    if isinstance(x, int):
        return str(x)
    r = round(x, 5)
    if r == 0:
        return "0"
    text = "%.5f" % r
    text = text.rstrip("0").rstrip(".")
    return text


def dump(value, indent=0, width=110):
    """JSON with short arrays of numbers on one line and everything else indented."""
    pad = "  " * indent
    if isinstance(value, dict):
        if not value:
            return "{}"
        one_line = "{" + ", ".join(json.dumps(k) + ": " + dump(v, 0, 10 ** 9) for k, v in value.items()) + "}"
        if len(one_line) + len(pad) <= width and "\n" not in one_line:
            return one_line
        items = [pad + "  " + json.dumps(k) + ": " + dump(v, indent + 1, width).lstrip() for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        if all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in value):
            parts = [number(v) for v in value]
            one_line = "[" + ", ".join(parts) + "]"
            if len(one_line) + len(pad) <= width:
                return one_line
            lines, line = [], []
            for p in parts:
                if line and len(pad) + 2 + len(", ".join(line + [p])) > width:
                    lines.append(", ".join(line))
                    line = []
                line.append(p)
            lines.append(", ".join(line))
            return "[\n" + ",\n".join(pad + "  " + ln for ln in lines) + "\n" + pad + "]"
        one_line = "[" + ", ".join(dump(v, 0, 10 ** 9) for v in value) + "]"
        if len(one_line) + len(pad) <= width and "\n" not in one_line:
            return one_line
        return "[\n" + ",\n".join(pad + "  " + dump(v, indent + 1, width).lstrip() for v in value) + "\n" + pad + "]"
    if isinstance(value, str):
        return json.dumps(value)
    if value is None:
        return "null"
    return number(value)


def outputs():
    """Every file the tool writes: relative path -> bytes."""
    files = {}
    mesh = build_mesh()
    files["meshes/CritterFigure.json"] = (dump(mesh_document(mesh)) + "\n").encode()
    files["meshes/CritterFigureMedium.json"] = (dump(mesh_document(build_mesh("medium"))) + "\n").encode()
    files["meshes/CritterFigureLow.json"] = (dump(mesh_document(build_mesh("low"))) + "\n").encode()
    files["textures/CritterAtlas.png"] = png_bytes(ATLAS_PIXELS, ATLAS_PIXELS, atlas_pixels())
    motions = critter_motions()
    for motion in motions:
        files["animations/%s.json" % motion.name] = (dump(clip_document(motion)) + "\n").encode()
    files["animators/Critter.json"] = (dump(controller_document(motions)) + "\n").encode()
    files["templates/CritterFigure.json"] = (dump(template_document()) + "\n").encode()
    return files


def png_pixels(data):
    """(width, height, raw scanlines) of a PNG written by png_bytes, for --check."""
    pos, idat, size = 8, b"", None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        if kind == b"IHDR":
            size = struct.unpack(">II", data[pos + 8:pos + 16])
        if kind == b"IDAT":
            idat += data[pos + 8:pos + 8 + length]
        pos += 12 + length
    return size, zlib.decompress(idat)


def same_content(path, data):
    """Whether a file holds what the tool would write (a PNG compares by its pixels, since
    another zlib may pack the same pixels differently)."""
    try:
        with open(path, "rb") as f:
            old = f.read()
    except OSError:
        return False
    if path.endswith(".png"):
        try:
            return png_pixels(old) == png_pixels(data)
        except (struct.error, zlib.error):
            return False
    return old == data


def summary():
    """Bones, their rest positions and the shapes of the body parts, for fitting colliders."""
    lines = ["Bones (index, name, parent, rest position in the figure's space):"]
    for i, (name, parent, pos) in enumerate(BONES):
        lines.append("  %2d %-12s %-12s (%s)" % (i, name, parent or "-", ", ".join(number(v) for v in pos)))
    lines.append("Shapes (part, bone, kind, size):")
    for name, part, bone, kind, dims in build_mesh().shapes:
        desc = ", ".join("%s %s" % (k, "(" + ", ".join(number(c) for c in v) + ")" if isinstance(v, tuple) else number(v))
                         for k, v in dims.items())
        lines.append("  %-15s %-6s %-12s %-9s %s" % (name, part, bone, kind, desc))
    return "\n".join(lines)


def main(argv=None):
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.normpath(os.path.join(here, "..", "..", "content"))
    parser = argparse.ArgumentParser(description="Writes the critter's figure, atlas, clips, controller and template.")
    parser.add_argument("--out", default=default_out, help="content folder to write into (default: %(default)s)")
    parser.add_argument("--check", action="store_true", help="write nothing; fail when a file differs from the tool's output")
    parser.add_argument("--summary", action="store_true", help="print the bones and body-part sizes")
    args = parser.parse_args(argv)

    if args.summary:
        print(summary())
        return 0
    files = outputs()
    if args.check:
        stale = [rel for rel, data in sorted(files.items()) if not same_content(os.path.join(args.out, rel), data)]
        for rel in stale:
            print("make_figure: %s is not what the tool writes; run tools/figure/make_figure.py" % rel, file=sys.stderr)
        return 1 if stale else 0
    for rel, data in sorted(files.items()):
        path = os.path.join(args.out, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        print("make_figure: wrote %s (%d bytes)" % (os.path.relpath(path), len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
