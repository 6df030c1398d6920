#pragma once
// Editor marker for a field shown but not editable in an inspector. It changes nothing at
// run time.

struct ReadOnlyAttribute {};
