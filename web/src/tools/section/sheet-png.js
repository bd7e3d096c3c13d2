// Turning a sheet into a PNG picture: the SVG drawn on a canvas of the asked width, the height
// keeping the page's proportions.

/**
 * @param {string} svg SVG text with width and height in millimetres and a view box
 * @param {number} [width] pixels
 * @returns {Promise<Uint8Array>} PNG bytes
 */
export async function sheetToPng(svg, width = 2000) {
  const failure = () => new Error("No se pudo convertir la lámina.");
  const box = /viewBox="0 0 ([\d.]+) ([\d.]+)"/.exec(svg);
  if (!box || !(Number(box[1]) > 0) || !(Number(box[2]) > 0) || !(width > 0)) throw failure();
  const height = Math.round((width * Number(box[2])) / Number(box[1]));
  const url = URL.createObjectURL(new Blob([svg], { type: "image/svg+xml" }));
  try {
    const image = new Image();
    await new Promise((resolve, reject) => {
      image.onload = resolve;
      image.onerror = () => reject(failure());
      image.src = url;
    });
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    const ctx = canvas.getContext("2d");
    ctx.fillStyle = "#ffffff";
    ctx.fillRect(0, 0, width, height);
    ctx.drawImage(image, 0, 0, width, height);
    const blob = await new Promise((resolve) => canvas.toBlob(resolve, "image/png"));
    if (!blob) throw failure();
    return new Uint8Array(await blob.arrayBuffer());
  } finally {
    URL.revokeObjectURL(url);
  }
}
