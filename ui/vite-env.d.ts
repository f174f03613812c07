/// <reference types="vite/client" />

/** Build settings read by core/settings.ts; every one is optional (see .env.example). */
interface ImportMetaEnv {
  readonly VITE_API_BASE_URL?: string;
  readonly VITE_DESKTOP_API_BASE_URL?: string;
  readonly VITE_AUTH0_DOMAIN?: string;
  readonly VITE_AUTH0_CLIENT_ID?: string;
  readonly VITE_AUTH0_AUDIENCE?: string;
  readonly VITE_MAKER_SITE_URL?: string;
  readonly VITE_MAKER_LINE?: string;
  readonly VITE_LEGAL_NOTICE?: string;
  readonly VITE_SIGNIN_DEFAULT_EMAIL_DOMAIN?: string;
  readonly VITE_SIGNIN_BARE_DOMAIN_SUFFIXES?: string;
  readonly VITE_FALLBACK_HOT_LIST?: string;
  readonly VITE_SYSTEM_ACCOUNT_EMAIL?: string;
  readonly VITE_MCP_ENDPOINT_URL?: string;
  readonly VITE_MCP_DOCS_URL?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
declare module "pdfjs-dist/legacy/build/pdf.worker.min.mjs";
