#!/usr/bin/env python3
# Draws the camera's photo frames into the resource manifest: each frame is written once here,
# at the viewfinder's 320 x 240, and scaled into its two picker thumbnails (71 x 42 and
# 75 x 59), where a sample scene stands in for the see-through key colour.
#
#   assets/resimage/frames.py assets/resimage/manifest.txt
#
# rewrites the drawing lines of every IMG_CAMERA_FRAME_10_FRAME_NN picture and its thumbnails
# in place, leaving the names and their order alone. Run it after changing a frame here.
import random, re, sys
W, H = 320, 240
class P:
    def __init__(s): s.ops=[]
    def fill(s,col): s.ops.append(('fill',col))
    def rect(s,x,y,w,h,col): s.ops.append(('rect',x,y,w,h,col))
    def frame(s,x,y,w,h,col): s.ops.append(('frame',x,y,w,h,col))
    def line(s,x0,y0,x1,y1,col): s.ops.append(('line',x0,y0,x1,y1,col))
    def ellipse(s,x,y,w,h,col): s.ops.append(('ellipse',x,y,w,h,col))
    def round(s,x,y,w,h,r,col): s.ops.append(('round',x,y,w,h,r,col))
    def poly(s,col,pts): s.ops.append(('poly',col,pts))
    def shade(s,x,y,w,h,a,b): s.ops.append(('shade',x,y,w,h,a,b))
    def tri(s,x0,y0,x1,y1,x2,y2,col): s.ops.append(('triangle',x0,y0,x1,y1,x2,y2,col))
    def band(s,t,col,top=None,bottom=None):
        top = t if top is None else top; bottom = t if bottom is None else bottom
        s.rect(0,0,W,top,col); s.rect(0,H-bottom,W,bottom,col)
        s.rect(0,0,t,H,col); s.rect(W-t,0,t,H,col)

def heart(p,x,y,s,col):
    h=s//2
    p.ellipse(x,y,h+1,h+1,col); p.ellipse(x+s-h-1,y,h+1,h+1,col)
    p.tri(x+0.5,y+s*0.32,x+s-0.5,y+s*0.32,x+s/2,y+s*0.95,col)
import math
def star(p,cx,cy,r,col):
    pts=[]
    for i in range(10):
        a=-math.pi/2+i*math.pi/5; rr=r if i%2==0 else r*0.45
        pts+= [cx+rr*math.cos(a), cy+rr*math.sin(a)]
    p.poly(col,pts)
def flower(p,cx,cy,r,petal,centre='#FFD23F'):
    for i in range(5):
        a=-math.pi/2+i*2*math.pi/5
        px=cx+r*0.9*math.cos(a); py=cy+r*0.9*math.sin(a)
        p.ellipse(px-r*0.7,py-r*0.7,r*1.4,r*1.4,petal)
    p.ellipse(cx-r*0.6,cy-r*0.6,r*1.2,r*1.2,centre)
def edge_points(rng,n,depth):
    out=[]
    while len(out)<n:
        x=rng.uniform(0,W); y=rng.uniform(0,H)
        if min(x,y,W-x,H-y)<depth: out.append((x,y))
    return out

# One function per frame number; 7 is only ever shown as a thumbnail.
def f1(p):  # classic white mat
    p.band(10,'#FFFFFF'); p.frame(10,10,300,220,'#A8A8A8'); p.frame(0,0,320,240,'#D8D8D8')
def f2(p):  # black gallery with a gold line
    p.band(14,'#161616'); p.frame(5,5,310,230,'#C9A24A'); p.frame(6,6,308,228,'#8F7030')
def f3(p):  # instant photo
    p.band(14,'#FAFAF7',bottom=44); p.frame(14,14,292,182,'#D0D0CC'); p.frame(0,0,320,240,'#E4E4E0')
    p.line(200,218,290,214,'#5A6B8C'); p.line(200,219,290,215,'#5A6B8C')
def f4(p):  # film strip
    p.rect(0,0,W,26,'#141414'); p.rect(0,H-26,W,26,'#141414')
    for x in range(6,W,22):
        p.round(x,7,11,12,3,'#EDEDE6'); p.round(x,H-19,11,12,3,'#EDEDE6')
def f5(p):  # hearts
    p.band(4,'#F26D8F'); rng=random.Random(5)
    spots=[(8,8,34),(40,10,22),(10,42,22),(62,6,14),(6,70,14),
           (278,198,34),(258,210,22),(288,176,22),(244,220,14),(300,156,14)]
    for i,(x,y,s) in enumerate(spots):
        heart(p,x,y,s,['#E0245E','#FF7AA2','#F24C7C'][i%3])
def f6(p):  # stars on navy
    p.band(16,'#1B2A5A'); p.frame(16,16,288,208,'#F7D154')
    for x in range(12,W,26):
        star(p,x,8,6,'#F7D154'); star(p,x+13,H-8,6,'#FFFFFF')
    for y in range(36,H-20,26):
        star(p,8,y,6,'#FFFFFF'); star(p,W-8,y+13,6,'#F7D154')
def f7(p):  # soft vignette
    p.fill('#1C1C1C'); p.ellipse(-20,-16,360,272,'#3A3A3A'); p.ellipse(-4,-2,328,244,key)
key='key'
def f8(p):  # rounded corners
    p.fill('#2B2B2B'); p.round(10,10,300,220,26,'#E8E8E8'); p.round(13,13,294,214,23,key)
def f9(p):  # oval cameo
    p.fill('#F1E4C8'); p.ellipse(18,8,284,224,'#B08A46'); p.ellipse(21,11,278,218,'#E6C98A'); p.ellipse(24,14,272,212,key)
    for (x,y) in [(6,6),(302,6),(6,222),(302,222)]: p.ellipse(x,y,12,12,'#B08A46')
def f10(p): # bubbles
    rng=random.Random(10)
    for (x,y) in edge_points(rng,46,30):
        r=rng.uniform(5,15)
        p.ellipse(x-r,y-r,2*r,2*r,'#7FC4F0'); p.ellipse(x-r+1,y-r+1,2*r-2,2*r-2,'#CFEFFF')
        p.ellipse(x-r*0.5,y-r*0.6,r*0.5,r*0.4,'#FFFFFF')
def f11(p): # flowers
    spots=[(14,14,14),(44,8,9),(8,46,9),(72,6,6),(306,226,14),(276,232,9),(312,194,9),(306,14,11),(14,226,11),(290,8,6),(30,234,6)]
    for (x,y,r) in spots: p.ellipse(x-r*2.4,y+r*0.5,r*1.8,r*0.9,'#4E9A3A')
    for i,(x,y,r) in enumerate(spots): flower(p,x,y,r,['#F58AB8','#FFFFFF','#F2A33A'][i%3])
def f12(p): # checkered flag
    s=12
    for i,x in enumerate(range(0,W,s)):
        for j,y in enumerate([0,s]):
            p.rect(x,y,s,s,'#111111' if (i+j)%2 else '#F4F4F4')
            p.rect(x,H-2*s+y,s,s,'#111111' if (i+j)%2==0 else '#F4F4F4')
def f13(p): # wood
    p.shade(0,0,W,16,'#9A6532','#6B4220'); p.shade(0,H-16,W,16,'#6B4220','#4A2C14')
    p.rect(0,16,16,H-32,'#80522A'); p.rect(W-16,16,16,H-32,'#6E4524')
    for y in range(22,H-22,9): p.line(3,y,12,y+5,'#A87440'); p.line(W-13,y+3,W-4,y+8,'#5A3819')
    for x in range(10,W-10,23): p.line(x,4,x+14,6,'#B07A44'); p.line(x+6,H-6,x+20,H-8,'#3E2410')
    p.frame(16,16,288,208,'#3A220E'); p.frame(0,0,320,240,'#3A220E')
def f14(p): # gold
    p.shade(0,0,W,14,'#FBE7A1','#B8860B'); p.shade(0,H-14,W,14,'#B8860B','#FBE7A1')
    p.rect(0,14,14,H-28,'#D9A830'); p.rect(W-14,14,14,H-28,'#C99A24')
    p.frame(4,4,312,232,'#7A5608'); p.frame(14,14,292,212,'#6B4E0A'); p.frame(15,15,290,210,'#FFF2C0')
def snowflake(p,cx,cy,r,col):
    for i in range(3):
        a=i*math.pi/3
        p.line(round(cx-r*math.cos(a)),round(cy-r*math.sin(a)),round(cx+r*math.cos(a)),round(cy+r*math.sin(a)),col)
def f15(p): # snow
    p.shade(0,0,W,24,'#2F5F9E','#6E9FD8')
    for x in range(14,W,30): snowflake(p,x,12,7,'#FFFFFF')
    for x in range(-10,W,36): p.ellipse(x,H-22,52,40,'#F4F8FF')
    for x in range(-10,W,36): p.ellipse(x+2,H-20,48,36,'#FFFFFF')
    for y in range(44,H-40,34): snowflake(p,9,y,6,'#DDEBFA'); snowflake(p,W-10,y+17,6,'#DDEBFA')
def f16(p): # confetti
    rng=random.Random(16); cols=['#E94B3C','#F7C325','#2EA7E0','#6CC04A','#A55EEA','#FF8FB1']
    for (x,y) in edge_points(rng,90,24):
        col=rng.choice(cols)
        if rng.random()<0.5: p.rect(int(x),int(y),rng.randint(3,6),rng.randint(2,4),col)
        else: p.ellipse(x,y,5,5,col)
def f17(p): # sunny corner
    for i in range(9):
        a0=math.radians(i*10+2); a1=math.radians(i*10+7)
        p.tri(0,0,340*math.cos(a0)*0.45,340*math.sin(a0)*0.45,340*math.cos(a1)*0.45,340*math.sin(a1)*0.45,'#FFE27A')
    p.ellipse(-46,-46,104,104,'#FFB238'); p.ellipse(-40,-40,92,92,'#FFD23F')
    p.rect(0,H-6,W,6,'#FFB238')
def leaf(p,x,y,w,h,col,vein):
    p.ellipse(x,y,w,h,col); p.line(round(x+1),round(y+h/2),round(x+w-2),round(y+h/2),vein)
def f18(p): # leaves
    p.rect(3,0,2,H,'#3F7A2A'); p.rect(W-5,0,2,H,'#3F7A2A')
    for i,y in enumerate(range(-4,H,18)):
        leaf(p,0 if i%2 else 5,y,18,9,'#5DAA3C' if i%2 else '#3E8E2E','#2C5F1C')
        leaf(p,W-18 if i%2 else W-23,y+9,18,9,'#3E8E2E' if i%2 else '#5DAA3C','#2C5F1C')
def f19(p): # sea
    for x in range(-20,W,40): p.ellipse(x,H-30,60,44,'#8CC8F0')
    for x in range(0,W,40): p.ellipse(x,H-22,60,40,'#3E8ED0')
    for x in range(-20,W,40): p.ellipse(x,H-14,60,36,'#1F6FB2')
    for (x,y) in [(230,16),(256,26),(276,12)]:
        p.line(x,y,x+6,y-4,'#2A2A2A'); p.line(x+6,y-4,x+12,y,'#2A2A2A')
def f20(p): # clouds and grass
    p.shade(0,0,W,18,'#6DB6F2','#A8D8FF')
    for x in range(-16,W,34): p.ellipse(x,4,48,30,'#FFFFFF'); p.ellipse(x+16,-6,36,28,'#FFFFFF')
    p.rect(0,H-12,W,12,'#4E9A3A')
    for x in range(0,W,6): p.tri(x,H-12,x+3,H-21,x+6,H-12,'#5DB043')
def f21(p): # heart window
    p.fill('#F7B6C8'); rng=random.Random(21)
    for (x,y) in edge_points(rng,30,40): heart(p,x,y,9,'#FCD9E3')
    p.ellipse(56,18,116,112,'#E0507A'); p.ellipse(148,18,116,112,'#E0507A'); p.tri(60,96,260,96,160,232,'#E0507A')
    p.ellipse(62,24,104,100,key); p.ellipse(154,24,104,100,key); p.tri(68,98,252,98,160,222,key)
def f22(p): # spotlight
    p.fill('#101010'); p.ellipse(26,8,268,224,'#2A2A2A'); p.ellipse(30,12,260,216,key)
def f23(p): # rainbow
    for i,col in enumerate(['#E53935','#FB8C00','#FDD835','#43A047','#1E88E5','#3949AB','#8E24AA']):
        for k in range(2): p.frame(2*i+k,2*i+k,W-2*(2*i+k),H-2*(2*i+k),col)
def f24(p): # stamp
    p.band(18,'#FFFFFF')
    for x in range(0,W+1,16): p.ellipse(x-5,-5,10,10,key); p.ellipse(x-5,H-5,10,10,key)
    for y in range(0,H+1,16): p.ellipse(-5,y-5,10,10,key); p.ellipse(W-5,y-5,10,10,key)
    p.frame(18,18,284,204,'#B4B4B4')
def f25(p): # postcard
    p.band(12,'#F4EBD6'); p.frame(12,12,296,216,'#C8B896')
    p.rect(262,18,44,52,'#FFFFFF'); p.rect(265,21,38,46,'#D2463C'); p.rect(269,25,30,28,'#F5C26B')
    p.ellipse(276,30,16,16,'#D2463C')
    p.ellipse(206,22,44,44,'#6A6A6A'); p.ellipse(208,24,40,40,key)
    for k in range(3): p.line(196,36+8*k,256,36+8*k,'#6A6A6A')
def f26(p): # polka dots
    p.band(18,'#F28DB2')
    for x in range(6,W,16):
        p.ellipse(x-1,3,8,8,'#FFFFFF'); p.ellipse(x+7,H-11,8,8,'#FFFFFF')
    for y in range(22,H-16,16):
        p.ellipse(3,y,8,8,'#FFFFFF'); p.ellipse(W-11,y+8,8,8,'#FFFFFF')
def f27(p): # zigzag diamonds
    p.band(16,'#137C7C')
    for x in range(0,W,16):
        p.tri(x,16,x+8,0,x+16,16,'#3FB7AE'); p.tri(x,H-16,x+8,H,x+16,H-16,'#3FB7AE')
    for y in range(0,H,16):
        p.tri(16,y,0,y+8,16,y+16,'#3FB7AE'); p.tri(W-16,y,W,y+8,W-16,y+16,'#3FB7AE')
    p.frame(16,16,288,208,'#0B4F4F')
def f28(p): # neon
    p.band(16,'#0E0B1A')
    for k in range(3): p.frame(4+k,4+k,W-8-2*k,H-8-2*k,'#FF3FD2' if k!=1 else '#FFB3F1')
    for k in range(2): p.frame(11+k,11+k,W-22-2*k,H-22-2*k,'#39E6FF')
def f29(p): # cinema
    p.rect(0,0,W,28,'#000000'); p.rect(0,H-28,W,28,'#000000')
    p.line(0,28,W-1,28,'#3A3A3A'); p.line(0,H-29,W-1,H-29,'#3A3A3A')
    p.ellipse(10,10,8,8,'#E53935')
F={i:globals()['f%d'%i] for i in range(1,30)}

def fmt(v):
    return str(int(math.floor(v+0.5)))
def emit(ops,w,h,thumb):
    sx=w/W; sy=h/H
    out=[]
    def X(v): return fmt(v*sx)
    def Y(v): return fmt(v*sy)
    def WW(v): return str(max(1,int(math.floor(v*sx+0.5))))
    def HH(v): return str(max(1,int(math.floor(v*sy+0.5))))
    def col(cl): return '#9ED0F5' if (thumb and cl=='key') else cl
    for op in ops:
        k=op[0]
        if k=='fill':
            if thumb and op[1]=='key': out += scene(w,h)
            else: out.append('fill %s'%col(op[1]))
        elif k in ('rect','frame','ellipse'):
            _,x,y,ww,hh,cl=op
            if k=='frame' and thumb:
                # a one-pixel outline stays one pixel at any size
                x0=int(math.floor(x*sx+0.5)); y0=int(math.floor(y*sy+0.5))
                x1=int(math.floor((x+ww)*sx+0.5)); y1=int(math.floor((y+hh)*sy+0.5))
                out.append('frame %d %d %d %d %s'%(x0,y0,max(1,x1-x0),max(1,y1-y0),col(cl))); continue
            out.append('%s %s %s %s %s %s'%(k,X(x),Y(y),WW(ww),HH(hh),col(cl)))
        elif k=='round':
            _,x,y,ww,hh,r,cl=op
            out.append('round %s %s %s %s %s %s'%(X(x),Y(y),WW(ww),HH(hh),max(1,int(r*min(sx,sy)+0.5)) if thumb else r,col(cl)))
        elif k=='line':
            _,x0,y0,x1,y1,cl=op
            out.append('line %s %s %s %s %s'%(X(x0),Y(y0),X(x1),Y(y1),col(cl)))
        elif k=='poly':
            _,cl,pts=op
            s=' '.join(X(pts[i]) if i%2==0 else Y(pts[i]) for i in range(len(pts)))
            out.append('poly %s %s'%(col(cl),s))
        elif k=='shade':
            _,x,y,ww,hh,a,b=op
            out.append('shade %s %s %s %s %s %s'%(X(x),Y(y),WW(ww),HH(hh),a,b))
        elif k=='triangle':
            _,x0,y0,x1,y1,x2,y2,cl=op
            out.append('triangle %s %s %s %s %s %s %s'%(X(x0),Y(y0),X(x1),Y(y1),X(x2),Y(y2),col(cl)))
    return out
def scene(w,h):
    return ['gradient #2050B0 #B0E0FF vertical',
            'ellipse %d %d %d %d #FFF080'%(w*2//3,h//8,w//6,w//6),
            'ellipse %d %d %d %d #3CB371'%(-w//4,h*3//5,w*3//2,h)]

def body(n,w,h):
    p=P()
    F[n](p)
    thumb = (w,h)!=(W,H)
    ops=p.ops
    if not any(o[0]=='fill' for o in ops):
        ops=[('fill','key')]+ops
    return emit(ops,w,h,thumb)

src=open(sys.argv[1]).read().split('\n')
out=[]; i=0
pat=re.compile(r'^picture IMG_CAMERA_FRAME_(?:10_FRAME|THUMNAIL_(?:71X42|75X59)_THUMBNAIL_FRAME)_(\d\d) (\d+) (\d+)$')
while i<len(src):
    m=pat.match(src[i])
    out.append(src[i]); i+=1
    if m:
        while i<len(src) and src[i].startswith('    '): i+=1
        n,w,h=int(m.group(1)),int(m.group(2)),int(m.group(3))
        out += ['    '+l for l in body(n,w,h)]
open(sys.argv[1],'w').write('\n'.join(out))
