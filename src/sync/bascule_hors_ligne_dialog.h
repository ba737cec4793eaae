#pragma once

#include <functional>

class QDialog;
class QWidget;

// The offer to switch an online-only device to local mode while its server is out of reach.
// Opened over the screen without waiting for the answer; basculer runs when the user accepts.
QDialog* ouvrirDialogueBasculeHorsLigne(QWidget* ecran, std::function<void()> basculer);
