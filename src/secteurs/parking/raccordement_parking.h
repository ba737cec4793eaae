#pragma once

// Registers the parking screens in the page table. Calling it again changes nothing.
void raccorderParking();
