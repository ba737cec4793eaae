#pragma once

//! ce qu'un utilisateur lit, vérifié : `texteAffiche::codesBruts`, les codes gardés de la table des
//! libellés (`core/libelles_codes.h`) montrés tels quels (« 2 nuitee », « Statut : partiel ») ;
//! `nombresBruts`, les nombres écrits à la façon des machines, un point et des zéros au bout («
//! 15000.00 », « 2.0 ») ; `textesVisibles`, tous les textes d'un écran, une ligne chacun. Le texte de
//! chaque PDF qu'un essai lit (`page_pdf.h`) passe par les deux contrôles.

#include <QString>
#include <QStringList>

class QWidget;

namespace texteAffiche {
// The stored codes that `texte` shows raw: a code that is no French word anywhere as a whole word,
// one that is a word only where it stands alone (a line, or what follows "Statut : ").
QStringList codesBruts(const QString& texte);
// The numbers `texte` writes with a decimal point and a zero at the end ("15000.00", "2.0").
QStringList nombresBruts(const QString& texte);
// Every text a user sees in the visible widgets under `racine`: labels, buttons, fields, list and
// table cells, one a line.
QString textesVisibles(const QWidget* racine);
}  // namespace texteAffiche
