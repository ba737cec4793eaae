#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "cartes/faces_carte.h"
#include "cartes/profil_carte.h"

// A pupil with every line of the card filled, as the register reads it.
Row eleveEssai();
ContexteCarte contexteEleveEssai();
// A face painted on white at the screen's sizes, `echelle` device pixels per logical pixel.
QImage rectoEcran(const DonneesCarte& d, int style, int palette, const PresetTweak& t = {},
                  double echelle = 1);
QImage versoEcran(const DonneesCarte& d, const PresetTweak& t = {}, double echelle = 1);
// The text Qt Pdf reads on one page (from 0).
QString textePagePdf(const QByteArray& pdf, int page);
// pdfinfo's answer on the PDF (stdout, then stderr after a line "--stderr--").
QString pdfinfo(const QByteArray& pdf, const QStringList& options = {});
