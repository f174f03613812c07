import { ApiError } from "@/core/api/ApiError";

/** A question the service refused with its reason (a 4xx answer with a `detail`). */
export class ChatRefusal extends ApiError {
  constructor(detail: string, status: number) {
    super(detail, status);
    this.name = "ChatRefusal";
  }
}
