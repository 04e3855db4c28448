#pragma once
// Placeholder; the stack-growth interface lands here.
