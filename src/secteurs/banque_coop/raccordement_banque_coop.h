#pragma once

// Registers the bank's member detail and deposit receipt in Pages. Calling it again changes nothing.
void raccorderBanqueCoop();
