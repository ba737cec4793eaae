#pragma once

// Registers the transport registers' screens by name; the transport home opens them.
void raccorderTransport();
