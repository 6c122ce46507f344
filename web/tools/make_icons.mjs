// Draws the game's home-screen icons: a crosshair over a dark disc with an orange ring,
// as 192 and 512 pixel PNGs (node's own zlib, no image library).
import { writeFileSync, mkdirSync } from "node:fs";
import { deflateSync } from "node:zlib";
import { join } from "node:path";

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, "ascii");
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}
function png(size, pixel) {
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; ++y) {
    rows[y * (size * 4 + 1)] = 0;  // no filter
    for (let x = 0; x < size; ++x) rows.set(pixel(x, y), y * (size * 4 + 1) + 1 + x * 4);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 6, 0, 0, 0], 8);  // 8 bits, RGBA
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", header),
                        chunk("IDAT", deflateSync(rows)), chunk("IEND", Buffer.alloc(0))]);
}

// The design on a unit square (the centre at 0.5, 0.5); inside the maskable safe circle.
function colour(u, v) {
  const dx = u - 0.5, dy = v - 0.5, r = Math.hypot(dx, dy);
  const background = [18, 22, 28], ring = [240, 128, 32], mark = [232, 236, 241];
  if (r > 0.27 && r < 0.33) return ring;
  const arm = Math.abs(dx) < 0.018 || Math.abs(dy) < 0.018;
  if (arm && r > 0.08 && r < 0.38) return mark;
  if (r < 0.03) return ring;
  return background;
}
function draw(size) {
  const samples = 4;  // per axis, for smooth edges
  return png(size, (x, y) => {
    let c = [0, 0, 0];
    for (let i = 0; i < samples; ++i)
      for (let j = 0; j < samples; ++j) {
        const s = colour((x + (i + 0.5) / samples) / size, (y + (j + 0.5) / samples) / size);
        c = c.map((v, k) => v + s[k]);
      }
    return [...c.map((v) => Math.round(v / (samples * samples))), 255];
  });
}

const out = process.argv[2] || ".";
mkdirSync(out, { recursive: true });
for (const size of [192, 512]) writeFileSync(join(out, `icon-${size}.png`), draw(size));
