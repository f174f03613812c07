/**
 * Local object links for fetched document bytes, with the bytes they stand for. The PDF renderer
 * reads the bytes from here rather than through the link: the desktop web view cannot fetch
 * object links of the app's own scheme, from the page or from a worker.
 */
const blobs = new Map<string, Blob>();

export function createObjectLink(blob: Blob): string {
  const url = URL.createObjectURL(blob);
  blobs.set(url, blob);
  return url;
}

export function releaseObjectLink(url: string): void {
  blobs.delete(url);
  URL.revokeObjectURL(url);
}

/** The bytes behind a link this module made and has not released. */
export function objectLinkBlob(url: string): Blob | undefined {
  return blobs.get(url);
}
