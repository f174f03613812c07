export { ChatView } from "./components/ChatView";
export { ChatSidebar, type ChatSidebarProps } from "./components/ChatSidebar";
export { SiloPicker } from "./components/SiloPicker";
export { SiloInspector } from "./components/SiloInspector";
export { SourceIndex } from "./components/SourceIndex";
export { useChatStore } from "./stores/chatStore";
export * as evidenceTrace from "./utils/evidenceTrace";
export type { CitationRecord, SourceLocation, EvidenceTrace } from "./utils/evidenceTrace";
export * as documentTaxonomy from "./utils/taxonomy";
export { passageQuality, isCleanPassage } from "./utils/passageQuality";
export { fetchCaseThread, useCaseThread } from "./api/caseThread";
export {
  messagePostBody,
  postCaseMessage,
  usePostCaseMessage,
  type NewCaseMessage,
} from "./api/postCaseMessage";
export { markCaseThreadRead, useMarkCaseThreadRead } from "./api/markCaseThreadRead";
export {
  fetchUnreadCounts,
  unreadCountOf,
  unreadCountsQuery,
  useUnreadCounts,
} from "./api/unreadCounts";
export {
  isThreadMessage,
  type AttachmentStatus,
  type CaseThread,
  type MessageAttachment,
  type MessageAuthor,
  type ThreadActivityEvent,
  type ThreadEntry,
  type ThreadMessage,
  type UnreadCounts,
} from "./api/messages";
export { AnswerBody, type DocClick } from "./components/AnswerBody";
export { splitMentions, type DocMention } from "./utils/citationMentions";
