import { nowMs, recordPerf } from "@/core/telemetry/perf";
import { apiUrl } from "@/core/settings";
import { ApiError } from "@/core/api/ApiError";
import { detailOf } from "@/core/api/readJson";
import { ChatRefusal } from "./chatRefusal";
import { SseReader, type SseBlock } from "../utils/sseReader";
import type {
  CorrectionProposal,
  DocumentId,
  DoneEvent,
  ResponseMode,
  RouteEvent,
  SiloActivity,
  StatusEvent,
} from "./types";

export interface ChatRequest {
  query: string;
  scope?: "cross_portfolio" | "within_case";
  model?: string;
  response_mode?: ResponseMode;
  include_brevholt?: boolean;
  armed_silos?: readonly string[];
  case_id?: number | string | null;
  conversation_id?: string | null;
  document_ids?: readonly DocumentId[];
}

export interface StreamHandlers {
  onToken?: (text: string) => void;
  onStatus?: (record: StatusEvent) => void;
  onRoute?: (record: RouteEvent) => void;
  onSiloActivity?: (record: SiloActivity) => void;
  onCorrectionProposal?: (record: CorrectionProposal) => void;
  onDone?: (record: DoneEvent) => void;
  onError?: (error: Error) => void;
}

export const INTERRUPTED_AFTER_TOKENS =
  "The answer stream was interrupted before it finished. I kept the partial answer; retry for a complete response.";
export const INTERRUPTED_BEFORE_TOKENS =
  "The answer stream ended before it returned a response. Please retry.";

/** The request body, members in the order the service documents; empty lists are left out. */
export function chatRequestBody(request: ChatRequest): Record<string, unknown> {
  const body: Record<string, unknown> = {
    query: request.query,
    scope: request.scope ?? "cross_portfolio",
    model: request.model ?? "fast",
    response_mode: request.response_mode ?? "targeted",
    include_brevholt: request.include_brevholt ?? false,
  };
  if (request.armed_silos && request.armed_silos.length > 0) {
    body.armed_silos = [...request.armed_silos];
  }
  if (request.case_id !== undefined && request.case_id !== null && request.case_id !== "") {
    body.case_id = parseInt(String(request.case_id), 10);
  }
  if (request.conversation_id) body.conversation_id = request.conversation_id;
  if (request.document_ids && request.document_ids.length > 0) {
    body.document_ids = [...request.document_ids];
  }
  return body;
}

function isAbort(error: unknown): boolean {
  return (
    (error instanceof DOMException && error.name === "AbortError") ||
    (error instanceof Error && error.name === "AbortError")
  );
}

function asError(value: unknown): Error {
  return value instanceof Error ? value : new Error(String(value));
}

/**
 * POST /api/chat/stream and read the answer's server-sent events. Returns at once with the abort
 * handle; never throws: every failure arrives through `onError`, and an abort is silent.
 */
export function streamChat(request: ChatRequest, handlers: StreamHandlers): AbortController {
  const controller = new AbortController();
  void run(request, handlers, controller.signal);
  return controller;
}

async function run(request: ChatRequest, handlers: StreamHandlers, signal: AbortSignal) {
  const start = nowMs();
  const body = chatRequestBody(request);
  const base = {
    case_id: request.case_id ?? null,
    scope: body.scope as string,
    response_mode: body.response_mode as string,
  };
  const emit = (name: string, metadata: Record<string, unknown>) =>
    recordPerf(name, start, { ...base, ...metadata }, { always: true });

  let sawToken = false;
  let sawStatus = false;
  let finished = false;
  let contextTokens: number | null = null;
  let lastRoute: RouteEvent | null = null;

  const dispatch = ({ event, data }: SseBlock) => {
    if (
      ![
        "token",
        "status",
        "route",
        "silo_activity",
        "correction_proposal",
        "done",
        "error",
      ].includes(event)
    ) {
      return;
    }
    try {
      const record = JSON.parse(data);
      switch (event) {
        case "token":
          if (!sawToken) {
            sawToken = true;
            emit("chat.stream.first_token", {
              route: lastRoute?.route ?? null,
              provider: lastRoute?.provider ?? null,
              context_tokens: contextTokens,
            });
          }
          handlers.onToken?.(record?.text ?? "");
          break;
        case "status":
          if (!sawStatus) {
            sawStatus = true;
            emit("chat.stream.first_status", { stage: record?.stage ?? null });
          }
          if (record?.context_tokens !== undefined && record?.context_tokens !== null) {
            contextTokens = record.context_tokens;
          }
          handlers.onStatus?.(record);
          break;
        case "route":
          lastRoute = record ?? {};
          handlers.onRoute?.(lastRoute as RouteEvent);
          break;
        case "silo_activity":
          handlers.onSiloActivity?.(record);
          break;
        case "correction_proposal":
          handlers.onCorrectionProposal?.(record);
          break;
        case "done":
          finished = true;
          emit("chat.stream.done", {
            route: record?.route ?? lastRoute?.route ?? null,
            model: record?.model ?? lastRoute?.model ?? null,
            context_tokens: record?.context_tokens ?? contextTokens,
            citation_count: Array.isArray(record?.citations) ? record.citations.length : 0,
          });
          handlers.onDone?.(record);
          break;
        case "error":
          finished = true;
          emit("chat.stream.error", {
            status: "sse_error",
            route: lastRoute?.route ?? null,
            provider: lastRoute?.provider ?? null,
            message: record?.message ?? null,
          });
          handlers.onError?.(new Error(String(record?.message ?? "")));
          break;
      }
    } catch (failure) {
      console.warn("SSE parse error:", failure);
    }
  };

  try {
    const response = await fetch(apiUrl("/api/chat/stream"), {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(body),
      signal,
    });
    if (!response.ok) {
      let errorBody: unknown = {};
      try {
        errorBody = await response.json();
      } catch {
        errorBody = {};
      }
      emit("chat.stream.error", { status: response.status });
      const detail = detailOf(errorBody);
      const refused = detail !== undefined && response.status >= 400 && response.status < 500;
      handlers.onError?.(
        refused
          ? new ChatRefusal(detail, response.status)
          : new ApiError(detail ?? `Stream error: ${response.status}`, response.status),
      );
      return;
    }
    const reader = new SseReader(dispatch);
    if (response.body) {
      const stream = response.body.getReader();
      for (;;) {
        const { done, value } = await stream.read();
        if (done || signal.aborted) break;
        if (value) reader.push(value);
      }
    }
    reader.end();
    if (signal.aborted) return;
    if (!finished) {
      const route = lastRoute as RouteEvent | null;
      emit("chat.stream.error", {
        status: "interrupted",
        route: route?.route ?? null,
        provider: route?.provider ?? null,
        saw_token: sawToken,
      });
      handlers.onError?.(
        new Error(sawToken ? INTERRUPTED_AFTER_TOKENS : INTERRUPTED_BEFORE_TOKENS),
      );
    }
  } catch (failure) {
    if (signal.aborted || isAbort(failure)) return;
    const error = asError(failure);
    emit("chat.stream.error", { status: "network_error", message: error.message });
    handlers.onError?.(error);
  }
}
