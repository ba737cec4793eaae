#pragma once

// Plugs the hotel front office into the shop at start-up: the hotel home that the home router opens
// for the lodging sectors, and the rooms and settings screens, by name. Calling it again changes
// nothing.
void raccorderHotel();
// Gives the tenant's file its money entries and the tenants screen its report (part of raccorderHotel).
void raccorderArgentLocataires();
