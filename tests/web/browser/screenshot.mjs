// Makes the README's picture of the page, doc/page.png, with the tests'
// own browser: binary increment after a run and two steps, at 1440 by
// 1130 pixels in the light scheme. The picture is written with a palette of
// its 256 commonest colours (the others take the nearest of them), which
// keeps it to some tens of KB.
//   TAVRI_PAGE=build/web-build/web node build/tests/web/browser/screenshot.mjs doc/page.png
// (the copy in the build tree, beside the node modules of the browser
// tests, which ctest installs).
import { writeFileSync } from 'node:fs';
import { deflateSync, crc32 } from 'node:zlib';
import { Harness, shareHash, run, waitStep } from './harness.mjs';

// A PNG chunk: length, type, data, CRC of type and data.
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// An indexed PNG of RGBA pixels, its palette their commonest colours.
function palettePng(width, height, rgba) {
  const counts = new Map();
  for (let i = 0; i < rgba.length; i += 4) {
    const c = (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2];
    counts.set(c, (counts.get(c) ?? 0) + 1);
  }
  const palette = [...counts.entries()].sort((a, b) => b[1] - a[1]).slice(0, 256).map(([c]) => c);
  const index = new Map(palette.map((c, i) => [c, i]));
  const nearest = (c) => {
    let best = 0;
    let bestDistance = Infinity;
    for (let i = 0; i < palette.length; i++) {
      const p = palette[i];
      const dr = (p >> 16) - (c >> 16);
      const dg = ((p >> 8) & 255) - ((c >> 8) & 255);
      const db = (p & 255) - (c & 255);
      const d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
      if (d < bestDistance) [best, bestDistance] = [i, d];
    }
    index.set(c, best);
    return best;
  };
  const rows = Buffer.alloc(height * (width + 1));
  for (let y = 0; y < height; y++) {
    rows[y * (width + 1)] = 0; // no filter
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 4;
      const c = (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2];
      rows[y * (width + 1) + 1 + x] = index.get(c) ?? nearest(c);
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 3, 0, 0, 0], 8); // 8 bits, indexed colour
  const plte = Buffer.alloc(palette.length * 3);
  palette.forEach((c, i) => plte.set([c >> 16, (c >> 8) & 255, c & 255], i * 3));
  return Buffer.concat([
    Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
    chunk('IHDR', header),
    chunk('PLTE', plte),
    chunk('IDAT', deflateSync(rows, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const out = process.argv[2] ?? 'page.png';
const harness = new Harness();
await harness.start();
try {
  const rules = '-- binary increment: a number, then +\n("1+" => "+0")\n($ "0+" => "1")\n($ "+" => "1")\n';
  const page = await harness.open(shareHash(rules, '1011+'), { viewport: { width: 1440, height: 1130 } });
  await run(page);
  await page.waitForSelector('[data-testid="plot"] canvas');
  await page.click('[data-testid="step"]');
  await waitStep(page, 1);
  await page.click('[data-testid="step"]');
  await waitStep(page, 2);
  await page.waitForSelector('[data-testid="trace-rows"] tr.trace-row:not(.loading)');
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.mouse.move(0, 0);
  const shot = await page.screenshot({ encoding: 'base64' });
  // the pixels, through a canvas of the same page
  const { width, height, pixels } = await page.evaluate(async (data) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const rgba = context.getImageData(0, 0, image.width, image.height).data;
    let bin = '';
    for (let i = 0; i < rgba.length; i += 0x8000) bin += String.fromCharCode.apply(null, rgba.subarray(i, i + 0x8000));
    return { width: image.width, height: image.height, pixels: btoa(bin) };
  }, shot);
  writeFileSync(out, palettePng(width, height, Buffer.from(pixels, 'base64')));
  await page.close();
} finally {
  await harness.stop();
}
