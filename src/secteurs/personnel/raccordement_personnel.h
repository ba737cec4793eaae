#pragma once

// Registers the staff register by name (most dashboards' menus open it).
void raccorderPersonnel();
