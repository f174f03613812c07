export { ChatView } from "./components/ChatView";
export {
  fetchCaseThread,
  fetchUnreadCounts,
  isThreadMessage,
  markCaseThreadRead,
  messagePostBody,
  postCaseMessage,
  unreadCountOf,
  unreadCountsQuery,
  type AttachmentStatus,
  type CaseThread,
  type MessageAttachment,
  type MessageAuthor,
  type ThreadActivityEvent,
  type ThreadEntry,
  type ThreadMessage,
  type UnreadCounts,
} from "./api/messages";
