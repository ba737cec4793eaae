#pragma once

// Registers the member register; the operations screen and the co-operative home open through
// the page registry, as placeholders until they are built. Calling it again changes nothing.
void raccorderCooperative();
