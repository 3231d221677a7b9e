#pragma once

// The database layer unloads libpq when it is done with it, and the SSL and Kerberos libraries that
// libpq brought in would go with it. Keeping them mapped lets the leak checker still name their
// per-process state (suppressed in scripts/sanitizers/lsan.supp) instead of an unknown module.
// libpq itself is not loaded here, so the layer's loading stays real.
void KeepLibPqDependencies();
