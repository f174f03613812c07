// Installed at import, so a module that imports this first has the polyfills in place before
// its later imports run.
import { installArrayBufferTransfer, installPromiseWithResolvers } from "@/core/polyfills";

installPromiseWithResolvers();
installArrayBufferTransfer();
