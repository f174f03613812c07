import remarkGfm from "remark-gfm";

interface MdNode {
  type: string;
  value?: string;
  children?: MdNode[];
}

function htmlAsText(node: MdNode): void {
  if (node.type === "html") node.type = "text";
  node.children?.forEach(htmlAsText);
}

/** Raw HTML in an answer is shown as the literal text it is, never interpreted. */
function remarkHtmlAsText() {
  return (tree: MdNode) => htmlAsText(tree);
}

export const remarkPlugins = [remarkGfm, remarkHtmlAsText];

/** Spacing and list, table and code looks of rendered answer Markdown. */
export const markdownClass =
  "space-y-2 break-words leading-relaxed [&_ol]:list-decimal [&_ol]:pl-5 [&_ul]:list-disc [&_ul]:pl-5 [&_h1]:font-semibold [&_h2]:font-semibold [&_h3]:font-semibold [&_table]:w-full [&_table]:border-collapse [&_td]:border [&_td]:border-hairline-row [&_td]:px-1.5 [&_th]:border [&_th]:border-hairline-row [&_th]:px-1.5 [&_th]:text-left [&_pre]:overflow-x-auto [&_pre]:rounded [&_pre]:bg-bg-muted [&_pre]:p-2 [&_code]:font-mono [&_code]:text-[12px] [&_a]:text-accent [&_a]:underline [&_blockquote]:border-l-2 [&_blockquote]:border-hairline-row [&_blockquote]:pl-2";
