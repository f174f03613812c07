import gateway from "@data/agent-gateway.json";
import type { GatewayFacts } from "./agentGuide";

/** The gateway as the service's own tool table describes it: one data file for both programs. */
export const GATEWAY_FACTS: GatewayFacts = {
  transport: gateway.transport,
  protocol: gateway.protocol,
  tools: gateway.available_tools.map((tool) => tool.name),
};
