import { useEffect, useState } from "react";
import { createObjectLink, releaseObjectLink } from "@/pipeline/utils/objectLinks";

/**
 * A local object link for `bytes`: made once they are here, released when they change, when they
 * are gone and when the view unmounts. Null until the link for these bytes exists.
 */
export function useObjectLink(bytes: Blob | null): string | null {
  const [link, setLink] = useState<{ bytes: Blob; url: string } | null>(null);
  useEffect(() => {
    if (!bytes) return;
    const url = createObjectLink(bytes);
    setLink({ bytes, url });
    return () => releaseObjectLink(url);
  }, [bytes]);
  return link !== null && link.bytes === bytes ? link.url : null;
}
