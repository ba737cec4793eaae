#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

// The maker's pages: the shop, the assistance request form, the official agents and the in-app
// guide of a sector. Their addresses are settings (preferences "lien_boutique", "lien_assistance",
// "lien_equipe", "lien_guide"), by default pages of the account server. Without an embedded web
// view they open in the system browser.
namespace LiensMeruva {
QUrl adresseBoutique();
QUrl adresseDemande();
QUrl adresseEquipe();
QUrl adresseManuel(const QString& secteur);

void ouvrir(QWidget* ecran);
void ouvrirDemande(QWidget* ecran);
void ouvrirEquipe(QWidget* ecran);
void ouvrirManuel(QWidget* ecran, const QString& secteur);

// Tests: what opening an address does instead; empty restores the browser.
void setOuverture(std::function<void(const QUrl&)> ouverture);
}  // namespace LiensMeruva
